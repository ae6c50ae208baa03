/*
 * Turns each Thread operation into one request and decodes its reply. Thread ids go through
 * threadPath, except in moveThread, whose path has another prefix. Small body structs with their
 * own to_json carry the arguments, and a POST with nothing to add sends an empty body. Several
 * paths serve two verbs: speech and status refresh are read with GET and requested with POST,
 * while resolving and status dismissal are set with POST and taken back with DELETE.
 */
#include "api/catalog/ThreadEndpoints.h"

#include "api/APIClient.h"

#include "api/models/FavoriteBody.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The trailing "/" lets threadPath append an id and the collection calls a fixed word, as in
// "threads/archived". The paged list spells out its own path, because there "?" follows "threads"
// directly.
const QString mobileThreads = QStringLiteral("/api/private/mobile/threads/");

// T: the path of one Thread under the app's own prefix.
QString threadPath(const QString& id)
{
    // Encoding keeps the id one path segment, so the suffixes that callers append stay where the
    // backend expects them.
    return mobileThreads + APIClient::pathSegment(id);
}

struct SummaryBody {
    std::optional<QString> summary;
};

struct SubjectBody {
    QString subject;
};

struct ChoiceBody {
    ThreadMove choice;
};

struct ActionBody {
    std::optional<QString> title;
    std::optional<QString> capabilityId;
};

struct UpdateBody {
    QString noteId;
    QString operationId;
};

// Every key is written: no thumb and no detail go as null.
struct SignalBody {
    APISuccessSignal signal;
    QString operationId;
};

struct SignalResponse {
    std::optional<APISuccessSignal> signal;
};

struct WorkspaceBody {
    std::optional<QString> workspaceId;
};

void to_json(json::Json& j, const SummaryBody& body)
{
    j = json::Json::object();
    // Without a summary the key is left out and the body is {}.
    json::put(j, "summary", body.summary);
}

void to_json(json::Json& j, const SubjectBody& body)
{
    j = json::Json::object();
    json::put(j, "subject", body.subject);
}

void to_json(json::Json& j, const UpdateBody& body)
{
    j = json::Json::object();
    json::put(j, "noteId", body.noteId);
    json::put(j, "operationId", body.operationId);
}

void to_json(json::Json& j, const SignalBody& body)
{
    const APISuccessSignal& signal = body.signal;
    j = json::Json::object();
    json::put(j, "itemRef", signal.itemRef);
    // The null is written by hand so that a signal without a thumb still carries the key. The
    // backend can then tell a cleared thumb from a direction that was never mentioned.
    if (signal.direction)
        json::put(j, "direction", success_signal_direction::toRaw(*signal.direction));
    else
        j["direction"] = nullptr;
    json::put(j, "targetKind", success_signal_target_kind::toRaw(signal.targetKind));
    json::put(j, "targetRef", signal.targetRef);
    // As with the direction, an absent detail goes out as null: {"direction":null, …,
    // "detail":null, …}.
    if (signal.detail)
        json::put(j, "detail", *signal.detail);
    else
        j["detail"] = nullptr;
    json::put(j, "operationId", body.operationId);
}

void from_json(const json::Json& j, SignalResponse& reply)
{
    // A reply without a signal is valid and gives none, which sendThreadSignal passes on to its
    // caller.
    reply.signal = json::optional<APISuccessSignal>(j, "signal");
}

void to_json(json::Json& j, const ChoiceBody& body)
{
    j = json::Json::object();
    json::put(j, "choice", thread_move::toRaw(body.choice));
}

void to_json(json::Json& j, const ActionBody& body)
{
    j = json::Json::object();
    // Title and capability are independent: either may be missing, and a missing one is left out
    // of the body.
    json::put(j, "title", body.title);
    json::put(j, "capabilityId", body.capabilityId);
}

void to_json(json::Json& j, const WorkspaceBody& body)
{
    j = json::Json::object();
    json::put(j, "workspaceId", body.workspaceId);
}

} // namespace

// Bodies are named locals: g++ 12 can destroy a braced temporary of a co_await expression twice.

QCoro::Task<ThreadsResponse> ThreadEndpoints::threads(std::optional<QString> cursor, qint64 limit) const
{
    // The limit is sent as given, with no range check. A limit of 20 and the cursor "abc" give
    // "threads?limit=20&cursor=abc".
    QString path = QStringLiteral("/api/private/mobile/threads?limit=") + QString::number(limit);
    // Only none means the first page; an empty cursor would still add "&cursor=". The text is
    // encoded because it may hold characters that would end or split the query.
    if (cursor)
        path += QStringLiteral("&cursor=") + APIClient::queryValue(*cursor);
    co_return co_await client_.get<ThreadsResponse>(std::move(path));
}

QCoro::Task<ThreadDetailResponse> ThreadEndpoints::thread(QString id) const
{
    co_return co_await client_.get<ThreadDetailResponse>(threadPath(id));
}

QCoro::Task<IncomingMessageAnswer> ThreadEndpoints::markIncomingMessage(QString threadId, QString messageId,
    IncomingMessageAction action) const
{
    // The two ids are encoded separately, so each stays one segment. The action comes from a fixed
    // set of raw values and is appended as it is: "threads/t1/incoming/m2/" and then the action.
    const QString path = threadPath(threadId) + QStringLiteral("/incoming/") + APIClient::pathSegment(messageId)
        + QLatin1Char('/') + incoming_message_action::toRaw(action);
    co_return co_await client_.post<IncomingMessageAnswer>(path, EmptyBody{});
}

QCoro::Task<TTSStatusResponse> ThreadEndpoints::threadSpeech(QString id) const
{
    co_return co_await client_.get<TTSStatusResponse>(threadPath(id) + QStringLiteral("/tts"));
}

QCoro::Task<TTSStatusResponse> ThreadEndpoints::requestThreadSpeech(QString id, std::optional<QString> summary) const
{
    SummaryBody body{std::move(summary)};
    // Posts to the path that threadSpeech reads. Both return the same status type, so a caller can
    // handle the answer to the request and later reads alike.
    co_return co_await client_.post<TTSStatusResponse>(threadPath(id) + QStringLiteral("/tts"), std::move(body));
}

QCoro::Task<void> ThreadEndpoints::archiveThread(QString id) const
{
    // No reply is decoded, so a caller learns of success only from the task ending without an
    // exception.
    co_await client_.delete_(threadPath(id));
}

QCoro::Task<MutationResponse> ThreadEndpoints::updateThread(QString id, QString subject) const
{
    SubjectBody body{std::move(subject)};
    co_return co_await client_.put<MutationResponse>(threadPath(id), std::move(body));
}

QCoro::Task<MutationResponse> ThreadEndpoints::setThreadFavorite(QString id, bool isFavorite) const
{
    // The body holds the wanted state, not a toggle, so sending the same value twice asks for the
    // same result.
    const FavoriteBody body{isFavorite};
    co_return co_await client_.put<MutationResponse>(threadPath(id) + QStringLiteral("/favorite"), body);
}

QCoro::Task<SuccessResponse> ThreadEndpoints::dismissThreadStatus(QString id) const
{
    co_return co_await client_.post<SuccessResponse>(threadPath(id) + QStringLiteral("/status/dismiss"), EmptyBody{});
}

QCoro::Task<void> ThreadEndpoints::showThreadStatus(QString id) const
{
    // Takes back a dismissal by deleting at the very path dismissThreadStatus posts to; the two
    // paths must stay equal.
    co_await client_.delete_(threadPath(id) + QStringLiteral("/status/dismiss"));
}

QCoro::Task<ThreadStatusRefreshState> ThreadEndpoints::threadStatusRefreshState(QString id) const
{
    // Only reads how a refresh stands. Starting one is the POST to this path in
    // refreshThreadStatus, which has a reply type of its own.
    co_return co_await client_.get<ThreadStatusRefreshState>(threadPath(id) + QStringLiteral("/status/refresh"));
}

QCoro::Task<ThreadStatusRefreshResponse> ThreadEndpoints::refreshThreadStatus(QString id) const
{
    co_return co_await client_.post<ThreadStatusRefreshResponse>(threadPath(id) + QStringLiteral("/status/refresh"),
        EmptyBody{});
}

QCoro::Task<OpenedRecommendedAction> ThreadEndpoints::openRecommendedAction(QString threadId, QString actionId) const
{
    const QString path = threadPath(threadId) + QStringLiteral("/recommended-actions/")
        + APIClient::pathSegment(actionId) + QStringLiteral("/open");
    co_return co_await client_.post<OpenedRecommendedAction>(path, EmptyBody{});
}

QCoro::Task<ThreadSectionResponse> ThreadEndpoints::resolveThread(QString id) const
{
    co_return co_await client_.post<ThreadSectionResponse>(threadPath(id) + QStringLiteral("/resolve"), EmptyBody{});
}

QCoro::Task<ThreadSectionResponse> ThreadEndpoints::unresolveThread(QString id) const
{
    // Unlike the DELETE in archiveThread, this one has a reply to decode: the same section
    // response that resolveThread returns.
    co_return co_await client_.delete_<ThreadSectionResponse>(threadPath(id) + QStringLiteral("/resolve"));
}

QCoro::Task<ThreadMoveResult> ThreadEndpoints::setThreadUserState(QString id, ThreadMove choice) const
{
    co_return co_await client_.put<ThreadMoveResult>(threadPath(id) + QStringLiteral("/user-state"),
        ChoiceBody{choice});
}

QCoro::Task<StartedThreadAction> ThreadEndpoints::startThreadAction(QString threadId, std::optional<QString> title,
    std::optional<QString> capabilityId) const
{
    ActionBody body{std::move(title), std::move(capabilityId)};
    co_return co_await client_.post<StartedThreadAction>(threadPath(threadId) + QStringLiteral("/actions"),
        std::move(body));
}

QCoro::Task<CapabilityCatalogResponse> ThreadEndpoints::capabilityCatalog() const
{
    // The catalog belongs to no single Thread and lies under "mobile/actions", so the Thread
    // prefix does not fit and the path is written out.
    co_return co_await client_.get<CapabilityCatalogResponse>(QStringLiteral("/api/private/mobile/actions/capabilities"));
}

QCoro::Task<CreatedThreadUpdate> ThreadEndpoints::createThreadUpdate(QString threadId, QString noteId,
                                                                    QString operationId) const
{
    // The operation id is passed through, never made here. A caller who wants a repeated attempt
    // to carry the same id must hand it in again.
    UpdateBody body{std::move(noteId), std::move(operationId)};
    co_return co_await client_.post<CreatedThreadUpdate>(threadPath(threadId) + QStringLiteral("/updates"),
                                                         std::move(body));
}

QCoro::Task<std::optional<APISuccessSignal>> ThreadEndpoints::sendThreadSignal(QString threadId,
    APISuccessSignal signal, QString operationId) const
{
    SignalBody body{std::move(signal), std::move(operationId)};
    // The result is the signal in the reply, not the one sent, which has been moved into the body
    // by now.
    const SignalResponse reply
        = co_await client_.put<SignalResponse>(threadPath(threadId) + QStringLiteral("/signal"), std::move(body));
    co_return reply.signal;
}

QCoro::Task<std::vector<ArchivedThreadItem>> ThreadEndpoints::archivedThreads() const
{
    co_return co_await client_.get<std::vector<ArchivedThreadItem>>(mobileThreads + QStringLiteral("archived"));
}

QCoro::Task<ThreadNextMeetingsResponse> ThreadEndpoints::threadNextMeetings() const
{
    co_return co_await client_.get<ThreadNextMeetingsResponse>(mobileThreads + QStringLiteral("next-meetings"));
}

QCoro::Task<SuccessResponse> ThreadEndpoints::restoreThread(QString id) const
{
    co_return co_await client_.post<SuccessResponse>(threadPath(id) + QStringLiteral("/restore"), EmptyBody{});
}

QCoro::Task<MutationResponse> ThreadEndpoints::moveThread(QString id, std::optional<QString> workspaceId) const
{
    WorkspaceBody body{std::move(workspaceId)};
    // This path has no "mobile/" in it, so threadPath cannot replace it: that would send the PATCH
    // to a different address.
    QString path = QStringLiteral("/api/private/threads/") + APIClient::pathSegment(id);
    co_return co_await client_.patch<MutationResponse>(std::move(path), std::move(body));
}

QCoro::Task<ThreadIconLabelResult> ThreadEndpoints::labelThreadIcons() const
{
    // The request names no Thread, neither in the path nor in the empty body, so a caller cannot
    // choose which icons are labelled.
    co_return co_await client_.post<ThreadIconLabelResult>(mobileThreads + QStringLiteral("icons"), EmptyBody{});
}

} // namespace keldra
