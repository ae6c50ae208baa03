#pragma once

#include "api/catalog/EmailFailure.h"
#include "api/models/EmailCapabilities.h"
#include "api/models/EmailConversation.h"
#include "api/models/EmailDetail.h"
#include "api/models/EmailHighlight.h"
#include "api/models/EmailInterestResult.h"
#include "api/models/EmailOperationStatus.h"
#include "api/models/EmailRef.h"
#include "api/models/EmailReadResult.h"
#include "api/models/EmailUnavailable.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

class AppDatabase;
class EmailServing;

enum class EmailThreadActionKind { add, start };

// A Thread offered as the target of adding an email.
struct EmailThreadChoice {
    QString id;
    QString subject;
    bool operator==(const EmailThreadChoice&) const = default;
};

// Where a save to a Thread stands: the form, the request on its way, accepted with the analysis'
// last known progress, or refused.
struct EmailThreadActionState {
    enum class State { editing, submitting, saved, failed };
    State state = State::editing;
    std::optional<EmailInterestResult> result;
    EmailOperationProgress progress = EmailOperationProgress::pending;
    std::optional<EmailFailure> failure;

    static EmailThreadActionState saved(EmailInterestResult result, EmailOperationProgress progress);
    static EmailThreadActionState failed(EmailFailure failure);
    bool operator==(const EmailThreadActionState&) const = default;
};

// One opened email: the email, the service's capabilities, its flag, its provider conversation page
// by page and the passages that answer the search it was opened from. Replies are applied only
// while no newer request of their kind started and the screen has not stopped the model.
class EmailDetailViewModel : public QObject {
    Q_OBJECT

public:
    struct Load {
        enum class State { loading, loaded, unavailable, failed };
        State state = State::loading;
        std::optional<EmailDetail> detail;
        std::optional<EmailUnavailable> unavailableEmail;
        std::optional<EmailFailure> failure;

        static Load loaded(EmailDetail detail);
        static Load unavailable(EmailUnavailable unavailable);
        static Load failed(EmailFailure failure);
        const EmailDetail* loadedDetail() const { return detail ? &*detail : nullptr; }
        bool operator==(const Load&) const = default;
    };

    struct ConversationLoad {
        enum class State { idle, loading, loaded, unavailable, failed };
        State state = State::idle;
        std::optional<EmailConversationUnavailable> unavailable;
        std::optional<EmailFailure> failure;
        bool operator==(const ConversationLoad&) const = default;
    };

    EmailDetailViewModel(EmailRef ref, std::optional<QString> knownGmailThreadId, std::optional<QString> query,
                         QObject* parent = nullptr);
    ~EmailDetailViewModel() override;

    const EmailRef& ref() const { return ref_; }
    const std::optional<QString>& query() const { return query_; }

    // Set by the screen before load(); without a service every operation does nothing.
    void setService(std::shared_ptr<const EmailServing> service) { service_ = std::move(service); }
    void setDatabase(std::shared_ptr<AppDatabase> database) { database_ = std::move(database); }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    const Load& load() const { return load_; }
    const std::optional<EmailCapabilities>& capabilities() const { return capabilities_; }
    const ConversationLoad& conversationLoad() const { return conversationLoad_; }
    const std::vector<EmailConversationMessage>& conversation() const { return conversation_; }
    qint64 conversationTotal() const { return conversationTotal_; }
    const std::optional<QString>& earlierCursor() const { return earlierCursor_; }
    const std::optional<QString>& laterCursor() const { return laterCursor_; }
    bool isLoadingMoreConversation() const { return isLoadingMoreConversation_; }
    const std::vector<EmailHighlight>& highlights() const { return highlights_; }
    std::optional<bool> isFlagged() const { return isFlagged_; }
    bool isFlagBusy() const { return isFlagBusy_; }
    const std::optional<EmailFailure>& flagFailure() const { return flagFailure_; }

    // The screen's start: the email and the capabilities side by side, then the highlights.
    QCoro::Task<void> start();
    // The screen went away: background work ends and late replies count for nothing.
    void stop();
    QCoro::Task<void> reload();
    QCoro::Task<void> loadCapabilities();
    QCoro::Task<void> loadConversation();
    QCoro::Task<void> loadMoreConversation(std::optional<QString> cursor, bool earlier);
    QCoro::Task<void> toggleFlag();

    // The highlights that can be drawn on this email's body: its revision, in range, quote matching.
    std::vector<EmailHighlight> drawnHighlights(const EmailDetail& detail) const;
    std::optional<QString> conversationThreadId() const;

    // Saving the email to a Thread.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    void setOnThreadReady(std::function<void(const QString& threadId)> onThreadReady)
    {
        onThreadReady_ = std::move(onThreadReady);
    }
    const std::optional<EmailThreadActionKind>& threadAction() const { return threadAction_; }
    const QString& title() const { return title_; }
    void setTitle(QString title);
    const QString& intent() const { return intent_; }
    void setIntent(QString intent);
    const std::optional<EmailThreadChoice>& selectedThread() const { return selectedThread_; }
    void setSelectedThread(std::optional<EmailThreadChoice> choice);
    const EmailThreadActionState& actionState() const { return actionState_; }
    const std::optional<EmailOperationFailure>& analysisFailure() const { return analysisFailure_; }
    std::chrono::milliseconds pollInterval() const { return pollInterval_; }

    void beginThreadAction(EmailThreadActionKind kind);
    void closeThreadAction();
    bool canSubmit() const;
    QCoro::Task<void> submit();
    // The Threads of the local store for a search text: the most recent ones without a text.
    static std::vector<EmailThreadChoice> threadChoices(const std::shared_ptr<AppDatabase>& database, const QString& query);

Q_SIGNALS:
    void loadChanged();
    void capabilitiesChanged();
    void conversationChanged();
    void highlightsChanged();
    void flagChanged();
    void threadActionChanged();

private:
    void setLoad(Load load);
    void applyRead(const EmailReadResult& result);
    void applyFirstPage(const EmailConversationResult& result);
    void applyMorePage(const EmailConversation& page, bool earlier);
    void setHighlights(std::vector<EmailHighlight> highlights, std::optional<QString> revision);
    void setFlagState(std::optional<bool> flagged, bool busy, std::optional<EmailFailure> failure);
    void startHighlights();
    QCoro::Task<void> fetchHighlights(int token);
    std::optional<QString> highlightOutcome(const EmailHighlightResponse& reply, const QString& revision);
    void logHighlights(const QString& outcome) const;
    void setActionState(EmailThreadActionState state, std::optional<EmailOperationFailure> analysisFailure);
    QString operationId(const QString& key);
    QCoro::Task<void> send(const EmailDetail& detail, QString operationId, QString intent, QString title);
    void startPolling(QString operationId, QString threadId, bool isStart);
    QCoro::Task<void> poll(int token, QString operationId, QString threadId, bool isStart);
    // Applies one status; answers whether polling goes on.
    bool applyStatus(const EmailOperationStatus& status, const QString& operationId, const QString& threadId, bool isStart);

    EmailRef ref_;
    std::optional<QString> knownGmailThreadId_;
    std::optional<QString> query_;
    std::shared_ptr<const EmailServing> service_;
    std::shared_ptr<AppDatabase> database_;
    Load load_;
    std::optional<EmailCapabilities> capabilities_;
    ConversationLoad conversationLoad_;
    std::vector<EmailConversationMessage> conversation_;
    qint64 conversationTotal_ = 0;
    std::optional<QString> earlierCursor_;
    std::optional<QString> laterCursor_;
    bool isLoadingMoreConversation_ = false;
    std::vector<EmailHighlight> highlights_;
    std::optional<QString> highlightedRevision_;
    // The running highlight request's token; advancing it cancels that request.
    int highlightToken_ = 0;
    std::optional<bool> isFlagged_;
    bool isFlagBusy_ = false;
    std::optional<EmailFailure> flagFailure_;
    int generation_ = 0;
    int conversationGeneration_ = 0;
    std::optional<EmailThreadActionKind> threadAction_;
    QString title_;
    QString intent_;
    std::optional<EmailThreadChoice> selectedThread_;
    EmailThreadActionState actionState_;
    std::optional<EmailOperationFailure> analysisFailure_;
    // The last request's key and the operation id sent with it.
    std::optional<std::pair<QString, QString>> attempt_;
    // The running poll's token; advancing it cancels that poll.
    int pollToken_ = 0;
    std::chrono::milliseconds pollInterval_{3000};
    Sleep sleep_;
    std::function<void(const QString&)> onThreadReady_;
};

} // namespace keldra
