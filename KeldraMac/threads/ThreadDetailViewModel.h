#pragma once

#include "api/models/APICapability.h"
#include "api/models/APIRecommendedAction.h"
#include "api/models/APIThreadIncomingMessage.h"
#include "api/models/ThreadDetailResponse.h"
#include "api/models/StartedThreadAction.h"
#include "api/models/ThreadListSection.h"
#include "api/models/ThreadMove.h"
#include "api/models/ThreadUserStatus.h"
#include "core/Timestamp.h"
#include "threads/ThreadDetailFetching.h"
#include "threads/ThreadStatusPresenter.h"
#include "threads/ThreadTimelineBuilder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace keldra {

class APIClient;

// A section of the Thread screen that loads: its value, or why there is none yet.
template <class Value>
struct ThreadDetailSectionState {
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };

    std::variant<Value, Failed, Idle, Loading> state = Idle{};

    const Value* loaded() const { return std::get_if<Value>(&state); }
    const Failed* failed() const { return std::get_if<Failed>(&state); }
    bool isIdle() const { return std::holds_alternative<Idle>(state); }
    bool isLoading() const { return std::holds_alternative<Loading>(state); }

    bool operator==(const ThreadDetailSectionState&) const = default;
};

// The model of one Thread as its screen shows it, kept by a tab for reuse. Main thread only; the
// timeline is built on a worker and applied only by the newest load.
class ThreadDetailViewModel : public QObject {
    Q_OBJECT

public:
    struct Shell {
        QString title;
        QString summary;
        bool isFavorite = false;
        std::optional<Timestamp> createdAt;

        bool operator==(const Shell&) const = default;
    };

    enum class Placement { action, other, resolved, archived };

    using EvidenceState = ThreadDetailSectionState<ThreadTimelineBuilder::Timeline>;

    static inline const QString missingText = QStringLiteral("This Thread is no longer available.");
    static inline const QString reportedText = QStringLiteral("Waiting on others, after your update");

    ThreadDetailViewModel(QString threadId, Shell shell, std::shared_ptr<ThreadDetailFetching> apiClient,
                          QObject* parent = nullptr);
    ~ThreadDetailViewModel() override;

    const QString& threadId() const { return threadId_; }
    const Shell& shell() const { return shell_; }
    // The screen's own edits of the header (favourite, title); publishes only a change.
    void setShell(Shell shell);
    const EvidenceState& evidenceState() const { return evidenceState_; }
    const std::optional<ThreadStatusPresenter::Presentation>& statusPresentation() const { return statusPresentation_; }
    ThreadListSection listSection() const { return listSection_; }
    bool isArchived() const { return isArchived_; }
    ThreadUserStatus userStatus() const { return userStatus_; }
    const std::optional<QString>& userStatusNote() const { return userStatusNote_; }
    const std::vector<APIRecommendedAction>& recommendedActions() const { return recommendedActions_; }
    const std::vector<APIThreadIncomingMessage>& incomingMessages() const { return incomingMessages_; }
    const std::optional<ThreadDetailResponse>& lastResponse() const { return lastResponse_; }
    bool isMissing() const { return isMissing_; }
    // Loads and cancellations so far; a result of an older generation is dropped.
    int loadGeneration() const { return loadGeneration_; }
    bool hasTimelineBuild() const { return timelineBuild_ != nullptr; }
    const std::optional<QString>& statusError() const { return statusError_; }
    bool isRefreshingStatus() const { return isRefreshingStatus_; }
    const std::optional<QString>& recommendedError() const { return recommendedError_; }
    const std::optional<QString>& moveError() const { return moveError_; }
    const std::optional<QString>& incomingError() const { return incomingError_; }

    Placement placement() const;
    std::optional<QString> statusNote() const;
    std::vector<APIRecommendedAction> suggestedActions() const;
    std::vector<APIRecommendedAction> alternativeActions() const;
    std::vector<APIThreadIncomingMessage> newIncomingMessages() const;
    bool isStatusOutOfDate() const;

    // Reads the Thread and applies it, then builds its timeline off the main thread. A quiet load
    // (visibly false) keeps what is shown until its result arrives and fails silently, unless the
    // model holds no reply yet. Never throws; returns at once without touching the model when it
    // was destroyed meanwhile.
    QCoro::Task<void> load(bool visibly);
    // Makes every load in flight stale and stops the running timeline build.
    void cancelLoading();

    // The operations below run on the main thread around backend requests sent through the given
    // client, which the call keeps alive. Optimistic ones show their change at once and undo it on
    // failure; move, archive and removeIncoming leave alone what a reload meanwhile brought. A
    // cancelled request undoes without an error text. None of them throws, and none touches the
    // model once it was destroyed.

    // Moves the Thread to later, dismissed or resolved; true when the backend accepted.
    QCoro::Task<bool> move(ThreadMove choice, std::shared_ptr<APIClient> client);
    // True when the backend archived the Thread.
    QCoro::Task<bool> archive(std::shared_ptr<APIClient> client);
    // Takes a reply that joined the Thread out of it; true when it was taken out.
    QCoro::Task<bool> removeIncoming(APIThreadIncomingMessage message, std::shared_ptr<APIClient> client);
    // Puts a taken-out message back in its place.
    QCoro::Task<void> restoreIncoming(APIThreadIncomingMessage message, std::shared_ptr<APIClient> client);
    // Marks a new message seen here at once; the backend's answer does not matter.
    QCoro::Task<void> markIncomingSeen(APIThreadIncomingMessage message, std::shared_ptr<APIClient> client);
    // Asks the backend to refresh the status, polls it every interval while it runs (at most
    // maxPolls times), then reloads visibly. One at a time, and only with a status shown.
    QCoro::Task<void> refreshStatus(std::shared_ptr<APIClient> client, std::chrono::milliseconds pollInterval,
                                    int maxPolls);
    // The id of the task carrying a suggestion, opening it on the backend when it has none yet.
    QCoro::Task<std::optional<QString>> openSuggestion(APIRecommendedAction action, std::shared_ptr<APIClient> client);
    // Starts an action from a capability or from the user's own title.
    QCoro::Task<std::optional<StartedThreadAction>> startAction(std::optional<QString> title,
                                                               std::optional<APICapability> capability,
                                                               std::shared_ptr<APIClient> client);
    // Hides or shows the status card at once and tells the backend through the request; a failure
    // puts the status back unless a load or another change replaced it meanwhile.
    QCoro::Task<void> setStatusHidden(bool hidden, std::function<QCoro::Task<void>()> request);
    QCoro::Task<void> hideStatus(std::shared_ptr<APIClient> client);
    QCoro::Task<void> showStatus(std::shared_ptr<APIClient> client);

signals:
    void shellChanged();
    void evidenceStateChanged();
    void statusPresentationChanged();
    void placementChanged();
    void userStatusChanged();
    void recommendedActionsChanged();
    void incomingMessagesChanged();
    void lastResponseChanged();
    void isMissingChanged();
    void statusErrorChanged();
    void isRefreshingStatusChanged();
    void recommendedErrorChanged();
    void moveErrorChanged();
    void incomingErrorChanged();

private:
    // Oldest first; undated mail counts as older than any date, equal dates keep their order.
    static std::vector<APIThreadIncomingMessage> oldestFirst(std::vector<APIThreadIncomingMessage> messages);

    void cancelTimelineBuild();
    void setEvidenceState(EvidenceState state);
    void setStatusPresentation(std::optional<ThreadStatusPresenter::Presentation> presentation);
    void setIsMissing(bool missing);
    // Whether the reply differs from the last one.
    bool apply(ThreadDetailResponse reply);
    void setPlacement(ThreadListSection section, bool archived);
    void setUserStatus(ThreadUserStatus status, std::optional<QString> note);
    void setIncomingMessages(std::vector<APIThreadIncomingMessage> messages);
    void setStatusError(std::optional<QString> text);
    void setIsRefreshingStatus(bool refreshing);
    void setRecommendedError(std::optional<QString> text);
    void setMoveError(std::optional<QString> text);
    void setIncomingError(std::optional<QString> text);
    QCoro::Task<void> followStatusRefresh(std::shared_ptr<APIClient> client, std::chrono::milliseconds pollInterval,
                                          int maxPolls);
    void applyFailure(const std::exception_ptr& failure, int generation, bool showsFailure);
    void applyBuild(ThreadTimelineBuilder::Timeline timeline,
                    std::optional<ThreadStatusPresenter::Presentation> presentation);
    QCoro::Task<void> buildTimeline(const ThreadDetailResponse& reply, int generation);

    QString threadId_;
    Shell shell_;
    EvidenceState evidenceState_;
    std::optional<ThreadStatusPresenter::Presentation> statusPresentation_;
    ThreadListSection listSection_ = ThreadListSection::other;
    bool isArchived_ = false;
    ThreadUserStatus userStatus_ = ThreadUserStatus::unset;
    std::optional<QString> userStatusNote_;
    std::vector<APIRecommendedAction> recommendedActions_;
    std::vector<APIThreadIncomingMessage> incomingMessages_;
    std::optional<ThreadDetailResponse> lastResponse_;
    // The shown timeline was built from lastResponse_, so an equal reply needs no new build.
    bool timelineShowsLastResponse_ = false;
    bool isMissing_ = false;
    std::optional<QString> statusError_;
    bool isRefreshingStatus_ = false;
    std::optional<QString> recommendedError_;
    std::optional<QString> moveError_;
    std::optional<QString> incomingError_;
    std::shared_ptr<ThreadDetailFetching> apiClient_;
    std::shared_ptr<std::stop_source> timelineBuild_;
    int loadGeneration_ = 0;
};

// The text of a new message, read whole from its mailbox and trimmed; nothing when it cannot be
// read there.
QCoro::Task<std::optional<QString>> loadIncomingMailBody(APIThreadIncomingMessage message,
                                                         std::shared_ptr<APIClient> client);

} // namespace keldra
