#pragma once

#include "api/models/APIRecommendedAction.h"
#include "api/models/APIThreadIncomingMessage.h"
#include "api/models/ThreadDetailResponse.h"
#include "api/models/ThreadListSection.h"
#include "api/models/ThreadUserStatus.h"
#include "core/Timestamp.h"
#include "threads/ThreadDetailFetching.h"
#include "threads/ThreadStatusPresenter.h"
#include "threads/ThreadTimelineBuilder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace keldra {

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

private:
    void cancelTimelineBuild();
    void setEvidenceState(EvidenceState state);
    void setStatusPresentation(std::optional<ThreadStatusPresenter::Presentation> presentation);
    void setIsMissing(bool missing);
    void apply(const ThreadDetailResponse& reply);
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
    bool isMissing_ = false;
    std::shared_ptr<ThreadDetailFetching> apiClient_;
    std::shared_ptr<std::stop_source> timelineBuild_;
    int loadGeneration_ = 0;
};

} // namespace keldra
