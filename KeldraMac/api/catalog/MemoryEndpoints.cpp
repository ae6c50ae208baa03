/*
 * Turns each operation on a memory into one request: memoryPath or a fixed path gives the address,
 * a small struct or model gives the body, and the client decodes the reply into the type named in
 * the call. The to_json overloads here set the key names of the bodies defined in this namespace.
 * Every method is a coroutine that takes its arguments by value, so they stay alive in its frame
 * while the request is under way. Errors are not caught and reach whoever awaits the task.
 */
#include "api/catalog/MemoryEndpoints.h"

#include "api/APIClient.h"

#include "api/models/AttendeesUpdateRequest.h"
#include "api/models/FavoriteBody.h"
#include "api/models/NotesUpdateRequest.h"
#include "api/models/TitleUpdateRequest.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

struct CaptureBody {
    QString captureType;
    std::map<QString, CaptureInputValue> captureInputs;
};

struct TextNoteBody {
    QString id;
    std::optional<QString> title;
};

struct ImproveNotesBody {
    QString text;
};

struct CalendarLinkBody {
    MemoryCalendarLinkTarget target;
    bool isAutomatic = false;
};

void to_json(json::Json& j, const CalendarLinkBody& body)
{
    // The target writes its own fields first and "source" joins the same object. In the other
    // order, a target overload that assigns j would drop the key. A link the user chose has no
    // "source" key at all, rather than one with another value.
    to_json(j, body.target);
    if (body.isAutomatic)
        json::put(j, "source", QStringLiteral("auto"));
}

struct RetranscribeBody {
    std::optional<QString> model;
    bool overwriteEdits = false;
};

void to_json(json::Json& j, const CaptureBody& body)
{
    // Assigning a fresh object drops whatever j held, so the body has just the keys put below.
    j = json::Json::object();
    json::put(j, "captureType", body.captureType);
    json::put(j, "captureInputs", body.captureInputs);
}

void to_json(json::Json& j, const TextNoteBody& body)
{
    j = json::Json::object();
    json::put(j, "id", body.id);
    // The title is handed over still optional; json::put decides how an absent one is written.
    json::put(j, "title", body.title);
}

void to_json(json::Json& j, const ImproveNotesBody& body)
{
    j = json::Json::object();
    json::put(j, "text", body.text);
}

void to_json(json::Json& j, const RetranscribeBody& body)
{
    j = json::Json::object();
    // As with a note's title, an absent model is left to json::put, while overwriteEdits is passed
    // as a plain bool whether true or false.
    json::put(j, "model", body.model);
    json::put(j, "overwriteEdits", body.overwriteEdits);
}

QString memoryPath(const QString& id, QLatin1String suffix = {})
{
    // Only the id is encoded. The suffix goes in unchanged, which lets callers pass further
    // slashes or the start of a query. Id "m1" with "/audio" gives
    // "/api/private/mobile/memories/m1/audio"; the default suffix adds nothing.
    return QStringLiteral("/api/private/mobile/memories/") + APIClient::pathSegment(id) + suffix;
}

} // namespace

// Bodies are named locals: g++ 12 can destroy a braced temporary of a co_await expression twice.

QCoro::Task<MemoriesResponse> MemoryEndpoints::memories(qint64 limit) const
{
    // The limit is written as given, with no clamping: 50 ends the path in "limit=50", and 0 is
    // sent as 0.
    co_return co_await client_.get<MemoriesResponse>(
        QStringLiteral("/api/private/mobile/memories?limit=") + QString::number(limit));
}

QCoro::Task<MemoryDetailResponse> MemoryEndpoints::memory(QString id) const
{
    co_return co_await client_.get<MemoryDetailResponse>(memoryPath(id));
}

QCoro::Task<MemoryAudioResponse> MemoryEndpoints::memoryAudio(QString id) const
{
    // Reads from the same address to which uploadMemoryAudio posts its announcement.
    co_return co_await client_.get<MemoryAudioResponse>(memoryPath(id, QLatin1String("/audio")));
}

QCoro::Task<MutationResponse> MemoryEndpoints::setMemoryNotes(QString id, QString notes) const
{
    NotesUpdateRequest body{std::move(notes)};
    co_return co_await client_.put<MutationResponse>(memoryPath(id, QLatin1String("/notes")),
        std::move(body));
}

QCoro::Task<AttendeesUpdateResponse> MemoryEndpoints::setMemoryAttendees(QString id,
    std::vector<QString> attendees) const
{
    // The list goes out in one request just as the caller passed it; nothing is merged with
    // attendees set earlier.
    AttendeesUpdateRequest body{std::move(attendees)};
    co_return co_await client_.put<AttendeesUpdateResponse>(memoryPath(id, QLatin1String("/attendees")),
        std::move(body));
}

QCoro::Task<MutationResponse> MemoryEndpoints::setMemoryTitle(QString id, QString title) const
{
    TitleUpdateRequest body{std::move(title)};
    co_return co_await client_.put<MutationResponse>(memoryPath(id, QLatin1String("/title")),
        std::move(body));
}

QCoro::Task<MutationResponse> MemoryEndpoints::setMemoryFavorite(QString id, bool isFavorite) const
{
    // Sends the wanted state, not a toggle, so the caller need not know the current one.
    const FavoriteBody body{isFavorite};
    co_return co_await client_.put<MutationResponse>(memoryPath(id, QLatin1String("/favorite")), body);
}

QCoro::Task<SuccessResponse> MemoryEndpoints::setMemoryCapture(QString id, QString captureType,
    std::map<QString, CaptureInputValue> captureInputs) const
{
    // Type and inputs travel in one body, so a caller changing one of them must pass the other as
    // well.
    CaptureBody body{std::move(captureType), std::move(captureInputs)};
    co_return co_await client_.put<SuccessResponse>(memoryPath(id, QLatin1String("/capture")), std::move(body));
}

QCoro::Task<MemorySearchResponse> MemoryEndpoints::searchMemories(QString query, qint64 limit) const
{
    // Only the query text needs queryValue; the limit is made of digits and joins the path
    // directly.
    co_return co_await client_.get<MemorySearchResponse>(QStringLiteral("/api/private/mobile/memories/search?q=")
        + APIClient::queryValue(query) + QStringLiteral("&limit=") + QString::number(limit));
}

QCoro::Task<TextNoteCreated> MemoryEndpoints::createTextNote(QString id, std::optional<QString> title) const
{
    // The id can be moved into the body because this path is fixed and doesn't contain it.
    TextNoteBody body{std::move(id), std::move(title)};
    co_return co_await client_.post<TextNoteCreated>(QStringLiteral("/api/private/mobile/memories/text-notes"),
        std::move(body));
}

QCoro::Task<TextNoteNaming> MemoryEndpoints::nameTextNote(QString id) const
{
    const EmptyBody body;
    // A text note is addressed like any memory here, by its id under the memories path. The
    // request carries no input beyond that id.
    co_return co_await client_.post<TextNoteNaming>(memoryPath(id, QLatin1String("/name")), body);
}

QCoro::Task<ImproveNotesResult> MemoryEndpoints::improveMemoryNotes(QString id, QString text) const
{
    ImproveNotesBody body{std::move(text)};
    co_return co_await client_.post<ImproveNotesResult>(memoryPath(id, QLatin1String("/improve-notes")),
        std::move(body));
}

QCoro::Task<RetranscribeResponse> MemoryEndpoints::retranscribeMemory(QString id, std::optional<QString> model,
    bool overwriteEdits) const
{
    RetranscribeBody body{std::move(model), overwriteEdits};
    co_return co_await client_.post<RetranscribeResponse>(memoryPath(id, QLatin1String("/retranscribe")),
        std::move(body));
}

QCoro::Task<MemorySummarizeResponse> MemoryEndpoints::summarizeMemory(QString id, MemorySummarizeBody body) const
{
    // The body parameter already lives in the coroutine frame, so it needs no further local before
    // it is moved.
    co_return co_await client_.post<MemorySummarizeResponse>(memoryPath(id, QLatin1String("/summarize")),
        std::move(body));
}

QCoro::Task<APIPotentialActions> MemoryEndpoints::potentialActions(QString memoryId) const
{
    co_return co_await client_.get<APIPotentialActions>(memoryPath(memoryId, QLatin1String("/potential-actions")));
}

QCoro::Task<TakenPotentialAction> MemoryEndpoints::takePotentialAction(QString memoryId, qint64 index) const
{
    // Built in three parts because the index sits in the middle: memory "m1" and index 2 give
    // ".../memories/m1/potential-actions/2/take". The index is not checked against the list that
    // potentialActions returns.
    const QString path = memoryPath(memoryId, QLatin1String("/potential-actions/"))
        + APIClient::pathSegment(QString::number(index)) + QStringLiteral("/take");
    const EmptyBody body;
    co_return co_await client_.post<TakenPotentialAction>(path, body);
}

QCoro::Task<void> MemoryEndpoints::linkCalendarEvent(QString id, MemoryCalendarLinkTarget target,
    bool isAutomatic) const
{
    CalendarLinkBody body{std::move(target), isAutomatic};
    co_await client_.put<APIClient::EmptyResponse>(memoryPath(id, QLatin1String("/calendar-link")), std::move(body));
}

QCoro::Task<void> MemoryEndpoints::unlinkCalendarEvent(QString id) const
{
    // No event is named. With a "reject" query the same DELETE address means something else, see
    // rejectCalendarEvent.
    co_await client_.delete_(memoryPath(id, QLatin1String("/calendar-link")));
}

QCoro::Task<void> MemoryEndpoints::rejectCalendarEvent(QString memoryId, QString eventId) const
{
    // The suffix ends in "?reject=" and the encoded event id follows it. That query is all that
    // separates this request from unlinkCalendarEvent, so it must not get lost when the path is
    // changed.
    co_await client_.delete_(memoryPath(memoryId, QLatin1String("/calendar-link?reject="))
        + APIClient::letterQueryValue(eventId));
}

} // namespace keldra
