#pragma once

#include "api/models/ArchivedThreadItem.h"
#include "api/models/CapabilityCatalogResponse.h"
#include "api/models/APISuccessSignal.h"
#include "api/models/CreatedThreadUpdate.h"
#include "api/models/IncomingMessageAction.h"
#include "api/models/MutationResponse.h"
#include "api/models/StartedThreadAction.h"
#include "api/models/SuccessResponse.h"
#include "api/models/TTSStatusResponse.h"
#include "api/models/ThreadDetailResponse.h"
#include "api/models/ThreadIconLabelResult.h"
#include "api/models/ThreadMove.h"
#include "api/models/ThreadMoveResult.h"
#include "api/models/ThreadNextMeetingsResponse.h"
#include "api/models/ThreadRefreshChoice.h"
#include "api/models/ThreadReplies.h"
#include "api/models/ThreadSectionResponse.h"
#include "api/models/ThreadStatusRefreshState.h"
#include "api/models/ThreadsRegenerationStatus.h"
#include "api/models/ThreadsResponse.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// Threads: the list, one Thread in full, the changes to one Thread and the re-index of all. Sends
// through the client it is given, which must outlive every call.
class ThreadEndpoints {
public:
    explicit ThreadEndpoints(const APIClient& client) : client_(client) {}

    QCoro::Task<ThreadsResponse> threads(std::optional<QString> cursor, qint64 limit) const;
    QCoro::Task<ThreadDetailResponse> thread(QString id) const;
    QCoro::Task<IncomingMessageAnswer> markIncomingMessage(QString threadId, QString messageId,
        IncomingMessageAction action) const;
    QCoro::Task<TTSStatusResponse> threadSpeech(QString id) const;
    QCoro::Task<TTSStatusResponse> requestThreadSpeech(QString id, std::optional<QString> summary) const;
    // Archives the Thread: DELETE on its path, the reply unused.
    QCoro::Task<void> archiveThread(QString id) const;
    QCoro::Task<MutationResponse> updateThread(QString id, QString subject) const;
    QCoro::Task<MutationResponse> setThreadFavorite(QString id, bool isFavorite) const;
    QCoro::Task<SuccessResponse> dismissThreadStatus(QString id) const;
    // Shows a hidden status again: DELETE on the dismiss path, the reply unused.
    QCoro::Task<void> showThreadStatus(QString id) const;
    QCoro::Task<ThreadStatusRefreshResponse> refreshThreadStatus(QString id) const;
    QCoro::Task<ThreadStatusRefreshState> threadStatusRefreshState(QString id) const;
    QCoro::Task<OpenedRecommendedAction> openRecommendedAction(QString threadId, QString actionId) const;
    QCoro::Task<ThreadSectionResponse> resolveThread(QString id) const;
    QCoro::Task<ThreadSectionResponse> unresolveThread(QString id) const;
    QCoro::Task<ThreadMoveResult> setThreadUserState(QString id, ThreadMove choice) const;
    QCoro::Task<StartedThreadAction> startThreadAction(QString threadId, std::optional<QString> title,
        std::optional<QString> capabilityId) const;
    // The actions the backend can start on a Thread.
    QCoro::Task<CapabilityCatalogResponse> capabilityCatalog() const;
    // Starts a user update: the backend creates the note `noteId` (a fresh id of the caller's).
    QCoro::Task<CreatedThreadUpdate> createThreadUpdate(QString threadId, QString noteId, QString operationId) const;
    // Records the user's success signal; answers the signal the backend now holds, if any.
    QCoro::Task<std::optional<APISuccessSignal>> sendThreadSignal(QString threadId, APISuccessSignal signal,
        QString operationId) const;
    // Archived Threads, in the backend's order.
    QCoro::Task<std::vector<ArchivedThreadItem>> archivedThreads() const;
    QCoro::Task<SuccessResponse> restoreThread(QString id) const;
    QCoro::Task<ThreadNextMeetingsResponse> threadNextMeetings() const;
    QCoro::Task<MutationResponse> moveThread(QString id, std::optional<QString> workspaceId) const;
    // Has the backend choose icons for the Threads that have none.
    QCoro::Task<ThreadIconLabelResult> labelThreadIcons() const;
    // Starts the rebuild, then reads its status every pollInterval until it completes, at most
    // maxPolls times (a negative count polls not at all). Throws ThreadReindexError when the job
    // failed or the polls ran out.
    QCoro::Task<void> reindexThreads(ThreadRefreshChoice mode, std::chrono::milliseconds pollInterval,
        qint64 maxPolls) const;
    // The current or last rebuild of all Threads.
    QCoro::Task<ThreadsRegenerationStatus> threadsRegenerationStatus() const;

private:
    const APIClient& client_;
};

} // namespace keldra
