/*
 * Serves the life of an import: a draft is created, its file uploaded and checked, its content
 * prepared, and the result published as a memory or discarded. Each draft is one JSON document in
 * import_drafts, and its "state" decides what a handler accepts. No timer runs: preparing moves on
 * when a request loads the draft through liveDraft or list, which work out the progress from the
 * clock and save it. The content is made up from the draft's own fields, so it is computed when
 * needed and not stored with the draft.
 */
#include "devserver/ImportRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/MemoryRows.h"
#include "devserver/PushRoutes.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <SQLiteCpp/Statement.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using Clock = std::function<std::chrono::system_clock::time_point()>;

// The JSON in data is what the handlers read and change. The other columns are set on insert; id
// and user_id serve lookups, and sequence keeps the order of creation for the list.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS import_drafts (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    data TEXT NOT NULL,
    sequence INTEGER NOT NULL
);
)sql";

// Preparing takes this long after completion, in the server's clock.
constexpr std::int64_t preparingMillis = 4000;

// Keys the server keeps beside the draft and never sends.
const char* const privateKeys[] = {"_preparedFrom", "_objectPath", "_sha256", "_uploaded"};

// What every handler needs, passed as one argument. It holds references, so the store, signer,
// shapes and pushes must outlive the routes that share it.
struct Context {
    Store& store;
    const UploadSigner& signer;
    ShapeLog& shapes;
    Clock clock;
    PushTable& pushes;

    std::int64_t nowMillis() const
    {
        // An empty clock means system time. A caller that supplies its own clock can move a draft
        // through preparing without waiting; link expiry and "updatedAt" don't follow this clock.
        const auto now = clock ? clock() : std::chrono::system_clock::now();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }
};

// The backend's refusals: "error" carries the sentence, never "message".
Reply refusal(int status, const std::string& code, const std::string& sentence, ordered_json extra = ordered_json::object())
{
    ordered_json body{{"error", sentence}, {"code", code}};
    // Keys in extra are added beside the two standard ones, and would replace them if they had the
    // same name.
    body.update(extra);
    return jsonReply(status, body);
}

std::string contentTypeOf(const std::string& filename)
{
    // Only the part after the last dot counts, in lower case: "Talk.Final.MP3" gives "mp3" and so
    // "audio/mpeg". A name without a dot, or with an ending not listed, becomes
    // "application/octet-stream".
    const std::size_t dot = filename.rfind('.');
    std::string extension = dot == std::string::npos ? "" : filename.substr(dot + 1);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold in non-ASCII names.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::map<std::string, std::string> types{{"m4a", "audio/mp4"}, {"mp4", "audio/mp4"},
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"aac", "audio/aac"}, {"caf", "audio/x-caf"},
        {"txt", "text/plain"}, {"md", "text/markdown"}, {"markdown", "text/markdown"}, {"pdf", "application/pdf"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"doc", "application/msword"}, {"vtt", "text/vtt"}, {"srt", "application/x-subrip"}};
    const auto found = types.find(extension);
    return found == types.end() ? "application/octet-stream" : found->second;
}

std::optional<ordered_json> loadDraft(const Context& context, const std::string& userId, const std::string& id)
{
    return context.store.withDatabase([&](SQLite::Database& db) -> std::optional<ordered_json> {
        // Matching the user as well makes someone else's import come back as missing, so handlers
        // answer it with the same 404 as an unknown id.
        SQLite::Statement query(db, "SELECT data FROM import_drafts WHERE id = ? AND user_id = ?");
        query.bind(1, id);
        query.bind(2, userId);
        if (!query.executeStep())
            return std::nullopt;
        return ordered_json::parse(query.getColumn(0).getString());
    });
}

void saveDraft(const Context& context, const std::string& userId, const ordered_json& draft)
{
    context.store.withDatabase([&](SQLite::Database& db) {
        // A new draft gets the next sequence number, for example 8 when the highest is 7. A draft
        // already there has only its data replaced, so it keeps its place in the list however
        // often it is saved.
        SQLite::Statement upsert(db,
            "INSERT INTO import_drafts (id, user_id, sha256, data, sequence) VALUES (?, ?, ?, ?, "
            "(SELECT COALESCE(MAX(sequence), 0) + 1 FROM import_drafts)) "
            "ON CONFLICT(id) DO UPDATE SET data = excluded.data");
        upsert.bind(1, draft["id"].get<std::string>());
        upsert.bind(2, userId);
        upsert.bind(3, draft["_sha256"].get<std::string>());
        // The private keys are stored along with the rest. Pass the full draft here, not the
        // result of wire, which lacks the "_sha256" bound above.
        upsert.bind(4, draft.dump());
        upsert.exec();
    });
}

std::vector<ordered_json> userDrafts(const Context& context, const std::string& userId)
{
    return context.store.withDatabase([&](SQLite::Database& db) {
        std::vector<ordered_json> drafts;
        // Newest first, which list relies on when it stops at its limit. Discarded drafts are
        // included, and callers sort them out themselves.
        SQLite::Statement query(db, "SELECT data FROM import_drafts WHERE user_id = ? ORDER BY sequence DESC");
        query.bind(1, userId);
        while (query.executeStep())
            drafts.push_back(ordered_json::parse(query.getColumn(0).getString()));
        return drafts;
    });
}

void touch(ordered_json& draft)
{
    draft["updatedAt"] = internetNow();
}

// A preparing draft moves on with the clock through the phases of its kind: its percent grows, and
// it is ready once its time is up.
bool advance(const Context& context, ordered_json& draft)
{
    // Any other state is left alone, and false tells the caller that there is nothing to save.
    if (draft["state"] != "preparing" || !draft.contains("_preparedFrom"))
        return false;
    // With 4000 ms in all, a recording 1000 ms in is "chunking" at 25 percent, at 3000 ms it is
    // "transcribing" at 75, and at 4000 ms it is ready and loses both progress fields.
    const std::int64_t elapsed = context.nowMillis() - draft["_preparedFrom"].get<std::int64_t>();
    if (elapsed >= preparingMillis) {
        draft["state"] = "ready";
        draft.erase("phase");
        draft.erase("progressPct");
    } else {
        // A recording is cut into chunks and transcribed; a file of text is only read.
        if (draft["kind"] == "audio")
            draft["phase"] = elapsed < preparingMillis / 2 ? "chunking" : "transcribing";
        else
            draft["phase"] = "parsing";
        // The lower bound keeps the percent at 0 if the clock was set back and elapsed is
        // negative. It stays below 100, since a draft whose time is up took the branch above.
        draft["progressPct"] = std::max<std::int64_t>(0, elapsed * 100 / preparingMillis);
    }
    touch(draft);
    return true;
}

// Moves the draft on and keeps it; a draft that became ready tells the user's devices.
void advanceAndSave(const Context& context, const std::string& userId, ordered_json& draft)
{
    const bool wasReady = draft["state"] == "ready";
    // A ready draft stops here on later reads, so the push below belongs to the one read that
    // finds the time is up.
    if (!advance(context, draft))
        return;
    // Saved before the push goes out, so a device that reacts to it at once finds the import
    // ready.
    saveDraft(context, userId, draft);
    if (wasReady || draft["state"] != "ready")
        return;
    context.pushes.send(userId, {{"title", "Your import is ready"}, {"body", draft.value("title", std::string())},
        {"category", "IMPORT_READY"}, {"userInfo", {{"importId", draft["id"]}, {"accountUserId", userId}}}});
}

ordered_json wire(const ordered_json& draft)
{
    // Works on a copy, because callers still need the private keys in the draft they hold. Erasing
    // a key that isn't there does nothing.
    ordered_json sent = draft;
    for (const char* key : privateKeys)
        sent.erase(key);
    return sent;
}

// The fixed generator's content: lines for a transcript or a recording, text for notes.
ordered_json generatedContent(const ordered_json& draft)
{
    // The content depends on the source name and the kind alone, so what detail shows is what
    // publish writes, as long as the kind isn't edited in between. Changing the title has no
    // effect on it.
    const std::string name = draft["sourceName"].get<std::string>();
    if (draft["kind"] == "notes") {
        return {{"kind", "notes"},
            {"text", "Notes from " + name + "\n\nThe stand-in read this file and kept its points:\n- First point\n- Second point"}};
    }
    ordered_json lines = ordered_json::array();
    const char* speakers[] = {"Alex", "Sam"};
    // Three to five lines, by the length of the name: "talk.m4a" has 8 characters, 8 % 3 is 2, so
    // it gets 5 lines. They start every 5 seconds and last 4, so the fifth runs from 20 to 24.
    const std::int64_t count = 3 + static_cast<std::int64_t>(name.size() % 3);
    for (std::int64_t i = 0; i < count; ++i) {
        lines.push_back({{"start", double(i * 5)}, {"end", double(i * 5 + 4)}, {"speaker", speakers[i % 2]},
            {"text", "Line " + std::to_string(i + 1) + " of " + name + "."}});
    }
    return {{"kind", "transcript"}, {"lines", lines}};
}

ordered_json uploadAddress(const Context& context, const RouteRequest& request, const ordered_json& draft)
{
    const std::string objectPath = draft["_objectPath"].get<std::string>();
    // The path, type and size are announced before the address is handed out, so the storage side
    // has them by the time the client sends its PUT.
    announceUpload(context.store, objectPath, draft["sourceContentType"].get<std::string>(),
        draft["byteCount"].get<std::int64_t>());
    const auto expires = std::chrono::system_clock::now() + UploadSigner::lifetime;
    // "expiresAt" is text holding whole Unix seconds. It is taken from system time, not from the
    // context's clock.
    return {{"url", storageOrigin(request) + context.signer.signedTarget(objectPath)}, {"method", "PUT"},
        {"contentType", draft["sourceContentType"]},
        {"expiresAt", std::to_string(std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch()).count())}};
}

std::optional<ordered_json> liveDraft(const Context& context, const RouteRequest& request)
{
    // Handlers load through here so that they judge the state as of now: a draft last saved as
    // preparing may turn ready, and push its notice, during this very call.
    std::optional<ordered_json> draft = loadDraft(context, request.userId, request.params.at("id"));
    if (draft)
        advanceAndSave(context, request.userId, *draft);
    return draft;
}

std::string uuidText()
{
    // Sixteen random bytes are hashed to 64 hex digits, and the first 32 are cut into groups of 8,
    // 4, 4, 4 and 12.
    const std::string hex = crypto::sha256Hex(crypto::randomBytes(16)).substr(0, 32);
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-'
        + hex.substr(20, 12);
}

Reply notFoundRefusal()
{
    return refusal(404, "not_found", "This import is no longer available.");
}

std::optional<Reply> duplicateOf(const Context& context, const std::string& userId, const std::string& sha256)
{
    // Discarded drafts are passed over, so a file can be imported again after a discard. For a
    // published one the client is sent to its memory, for one in any other state to the draft
    // itself.
    for (const ordered_json& held : userDrafts(context, userId)) {
        if (held["_sha256"] != sha256)
            continue;
        const std::string state = held["state"];
        if (state == "published") {
            return refusal(409, "duplicate", "This file was imported before.",
                {{"duplicate", {{"action", "open_existing"}, {"memoryId", held["memoryId"]}}}});
        }
        if (state != "discarded") {
            return refusal(409, "duplicate", "This file is already being imported.",
                {{"duplicate", {{"action", "resume"}, {"draftId", held["id"]}}}});
        }
    }
    return std::nullopt;
}

bool knownBlob(const Context& context, const std::string& userId, const std::string& sha256)
{
    const auto drafts = userDrafts(context, userId);
    // Discarded drafts count here, unlike in duplicateOf. As createImport asks that one first, the
    // match found here is a file that was uploaded, discarded and is now imported again.
    return std::any_of(drafts.begin(), drafts.end(),
        [&](const ordered_json& held) { return held["_sha256"] == sha256 && held.value("_uploaded", false); });
}

bool isText(const ordered_json& body, const char* key)
{
    // The order matters: reading a missing key of a const JSON object is undefined, and get would
    // throw on a value that isn't text.
    return body.contains(key) && body[key].is_string() && !body[key].get<std::string>().empty();
}

Reply createImport(const Context& context, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isText(*body, "id") || !isText(*body, "kind") || !isText(*body, "filename") || !isText(*body, "sha256")
        || !body->contains("byteCount") || !(*body)["byteCount"].is_number_integer())
        return refusal(400, "invalid_request", "The import request is incomplete.");
    const std::string kind = (*body)["kind"];
    if (kind != "audio" && kind != "notes" && kind != "transcript")
        return refusal(400, "invalid_kind", "This kind of import is not supported.");
    const std::string id = (*body)["id"];
    // The client picks the id, so a repeated request finds its draft and gets it back, with a
    // fresh upload address while the file is still awaited. This must come before the duplicate
    // check, which would otherwise refuse the draft as a copy of itself.
    if (std::optional<ordered_json> existing = loadDraft(context, request.userId, id)) {
        ordered_json reply{{"draft", wire(*existing)}};
        if ((*existing)["state"] == "uploading")
            reply["upload"] = uploadAddress(context, request, *existing);
        return jsonReply(200, reply);
    }
    const std::string sha256 = (*body)["sha256"];
    if (auto duplicate = duplicateOf(context, request.userId, sha256))
        return *duplicate;
    const std::string now = internetNow();
    const std::string filename = (*body)["filename"];
    // The memory's id is fixed now, long before the memory exists, so every attempt to publish
    // this draft aims at the same memory. Without a title the file name stands in.
    ordered_json draft{{"id", id}, {"memoryId", uuidText()}, {"kind", kind}, {"originPlatform", body->value("platform", "")},
        {"state", "uploading"}, {"attempt", 1}, {"revision", 1},
        {"title", body->contains("title") && (*body)["title"].is_string() ? (*body)["title"].get<std::string>() : filename},
        {"sourceName", filename}, {"sourceContentType", contentTypeOf(filename)}, {"byteCount", (*body)["byteCount"]},
        {"notifyWhenReady", false}, {"createdAt", now}, {"updatedAt", now}};
    if (body->contains("workspaceId") && (*body)["workspaceId"].is_string())
        draft["workspaceId"] = (*body)["workspaceId"];
    draft["_sha256"] = sha256;
    draft["_objectPath"] = "imports/" + request.userId + "/" + id + "/source";
    const bool skipUpload = knownBlob(context, request.userId, sha256);
    // No upload is asked for when the server has seen these bytes from this user; the draft starts
    // preparing at once and the reply has no "upload".
    if (skipUpload) {
        draft["state"] = "preparing";
        draft["_preparedFrom"] = context.nowMillis();
        draft["_uploaded"] = true;
    }
    saveDraft(context, request.userId, draft);
    ordered_json reply{{"draft", wire(draft)}};
    if (!skipUpload)
        reply["upload"] = uploadAddress(context, request, draft);
    return jsonReply(200, reply);
}

Reply uploadURL(const Context& context, const RouteRequest& request)
{
    const std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    if ((*draft)["state"] != "uploading")
        return refusal(409, "not_uploading", "This import is not waiting for its file.");
    return jsonReply(200, uploadAddress(context, request, *draft));
}

Reply completeImport(const Context& context, const RouteRequest& request)
{
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    // A draft past uploading is returned as it stands, so a client that lost the first answer can
    // repeat the call without restarting the preparing.
    if ((*draft)["state"] != "uploading")
        return jsonReply(200, wire(*draft));
    // Both refusals below leave the draft in uploading, so the client can ask for another address,
    // send the file again and complete once more.
    const auto digest = context.store.objectDigest((*draft)["_objectPath"].get<std::string>());
    if (!digest)
        return refusal(409, "upload_missing", "The uploaded file hasn't arrived yet.");
    if (*digest != (*draft)["_sha256"])
        return refusal(422, "digest_mismatch", "The uploaded file differs from the one announced.");
    (*draft)["state"] = "preparing";
    (*draft)["_preparedFrom"] = context.nowMillis();
    (*draft)["_uploaded"] = true;
    (*draft)["progressPct"] = 0;
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, wire(*draft));
}

Reply detail(const Context& context, const RouteRequest& request)
{
    const std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    ordered_json reply = wire(*draft);
    // Content goes out only once there is something to show; for other states the key is absent.
    if ((*draft)["state"] == "ready" || (*draft)["state"] == "published")
        reply["content"] = generatedContent(*draft);
    return jsonReply(200, reply);
}

// An edit names the revision it was made against; an older one is refused with the draft as it is.
Reply updateImport(const Context& context, const RouteRequest& request)
{
    const auto body = objectBody(request);
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    if (!body || !body->contains("revision") || !(*body)["revision"].is_number_integer())
        return refusal(400, "invalid_request", "The edit names no revision.");
    // With the draft at revision 1, an edit naming 1 is taken and makes it 2; a second edit still
    // naming 1 is refused and gets the current draft to merge with. Progress and state changes
    // don't raise the number, so they don't invalidate an open edit.
    if ((*body)["revision"] != (*draft)["revision"])
        return refusal(409, "conflict", "This import changed since you opened it.", {{"draft", wire(*draft)}});
    if (body->contains("title") && (*body)["title"].is_string())
        (*draft)["title"] = (*body)["title"];
    // Three cases: a null takes the draft out of its workspace, a value moves it, and a missing
    // key leaves it where it is.
    if (body->contains("workspaceId")) {
        if ((*body)["workspaceId"].is_null())
            draft->erase("workspaceId");
        else
            (*draft)["workspaceId"] = (*body)["workspaceId"];
    }
    if (body->contains("kind") && (*body)["kind"].is_string())
        (*draft)["kind"] = (*body)["kind"];
    (*draft)["revision"] = (*draft)["revision"].get<std::int64_t>() + 1;
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, wire(*draft));
}

Reply background(const Context& context, const RouteRequest& request)
{
    // The body is optional: without one the flag is turned off, just as when the key is missing.
    const auto body = objectBody(request);
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    (*draft)["notifyWhenReady"] = body && body->value("notifyWhenReady", false);
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, wire(*draft));
}

Reply retry(const Context& context, const RouteRequest& request)
{
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    // Preparing starts over from the present moment. If the old start time were kept, the time
    // already passed would count and the draft could be ready at once.
    if ((*draft)["state"] != "failed")
        return refusal(409, "not_failed", "Only a failed import can be tried again.");
    (*draft)["attempt"] = (*draft)["attempt"].get<std::int64_t>() + 1;
    (*draft)["state"] = "preparing";
    (*draft)["_preparedFrom"] = context.nowMillis();
    draft->erase("error");
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, ordered_json{{"draft", wire(*draft)}});
}

Reply discard(const Context& context, const RouteRequest& request)
{
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    // A discarded draft stays in the table with its digest: list hides it, and knownBlob can still
    // find its file.
    if ((*draft)["state"] == "published")
        return refusal(409, "published", "A saved import can't be discarded.");
    (*draft)["state"] = "discarded";
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, wire(*draft));
}

// The prepared lines as the memory's transcript segments.
ordered_json transcriptSegments(const ordered_json& lines)
{
    // Only the time keys change name: a line with "start" 5 and "end" 9 becomes a segment with
    // "startSeconds" 5 and "endSeconds" 9.
    ordered_json segments = ordered_json::array();
    for (const auto& line : lines) {
        segments.push_back({{"speaker", line["speaker"]}, {"startSeconds", line["start"]}, {"endSeconds", line["end"]},
            {"text", line["text"]}});
    }
    return segments;
}

// The memory is made with the prepared content: notes as its notes, lines as its transcript. Its
// shape row carries that content, so the memory opens with it as soon as sync brings it.
void writeMemory(const Context& context, const RouteRequest& request, const ordered_json& draft, const std::string& now)
{
    const ordered_json content = generatedContent(draft);
    const std::string memoryId = draft["memoryId"];
    const std::string title = draft["title"];
    const bool notes = draft["kind"] == "notes";
    // Shape rows carry text or null, so the flags are written as the words "true" and "false".
    ShapeLog::Row row{{"id", memoryId}, {"name", title}, {"date", now}, {"status", "done"},
        {"fileExists", notes ? "false" : "true"}, {"isDeleted", "false"}, {"isFavorite", "false"},
        {"captureType", notes ? "text-note" : "import"}, {"createdAt", now}, {"updatedAt", now}, {"deletedAt", std::nullopt}};
    context.store.withDatabase([&](SQLite::Database& db) {
        // The status is a literal, so parameter 5 is notes, 6 raw_output, 7 output and 8
        // workspace_id. Those left unbound are stored as NULL: notes have no transcript, a
        // transcript has no notes. OR IGNORE leaves a memory that is already there as it is when
        // publishing is tried again.
        SQLite::Statement insert(db,
            "INSERT OR IGNORE INTO memories (id, user_id, type, title, status, notes, raw_output, output, workspace_id, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, 'done', ?, ?, ?, ?, ?, ?)");
        insert.bind(1, memoryId);
        insert.bind(2, request.userId);
        insert.bind(3, notes ? "textNote" : "meeting");
        insert.bind(4, title);
        if (notes) {
            insert.bind(5, content["text"].get<std::string>());
        } else {
            const ordered_json segments = transcriptSegments(content["lines"]);
            insert.bind(6, captionLines(segments));
            insert.bind(7, segments.dump());
        }
        if (draft.contains("workspaceId"))
            insert.bind(8, draft["workspaceId"].get<std::string>());
        insert.bind(9, now);
        insert.bind(10, now);
        insert.exec();
        // Read after the insert, since the columns are looked up in the database by the memory's
        // id.
        row.merge(memoryDetailColumns(db, memoryId));
    });
    context.shapes.upsert(request.userId, "Transcript", row);
}

Reply publish(const Context& context, const RouteRequest& request)
{
    const auto body = objectBody(request);
    std::optional<ordered_json> draft = liveDraft(context, request);
    if (!draft)
        return notFoundRefusal();
    // Publishing must name the revision the user saw, so an edit made elsewhere isn't saved
    // unseen. A draft already published passes this check but is refused as not ready by the next
    // one.
    if (!body || !body->contains("revision") || (*body)["revision"] != (*draft)["revision"])
        return refusal(409, "conflict", "This import changed since you opened it.", {{"draft", wire(*draft)}});
    if ((*draft)["state"] != "ready")
        return refusal(409, "not_ready", "This import isn't ready to save yet.");
    const std::string now = internetNow();
    // The memory is written before the draft is marked. If writing fails with an exception, the
    // draft stays ready and can be published again under the same memory id.
    writeMemory(context, request, *draft, now);
    (*draft)["state"] = "published";
    (*draft)["publishedAt"] = now;
    touch(*draft);
    saveDraft(context, request.userId, *draft);
    return jsonReply(200, ordered_json{{"memoryId", (*draft)["memoryId"]}, {"draft", wire(*draft)}});
}

Reply audio(const Context& context, const RouteRequest& request)
{
    const std::optional<ordered_json> draft = liveDraft(context, request);
    // A draft of another kind, or one whose file hasn't arrived, gets the same 404 as a missing
    // one.
    if (!draft || (*draft)["kind"] != "audio" || !draft->value("_uploaded", false))
        return notFoundRefusal();
    const auto expires = std::chrono::system_clock::now() + UploadSigner::lifetime;
    return jsonReply(200, ordered_json{
        {"url", storageOrigin(request) + context.signer.signedReadTarget((*draft)["_objectPath"].get<std::string>())},
        {"contentType", (*draft)["sourceContentType"]},
        {"expiresAt", std::to_string(std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch()).count())}});
}

Reply list(const Context& context, const RouteRequest& request)
{
    std::size_t limit = 100;
    if (request.http.has_param("limit")) {
        try {
            // Out-of-range numbers are pulled in, not refused: 0 becomes 1 and 500 becomes 100.
            // Text such as "abc" makes stoul throw and gives the 400.
            limit = std::clamp<std::size_t>(std::stoul(request.http.get_param_value("limit")), 1, 100);
        } catch (const std::exception&) {
            return refusal(400, "invalid_limit", "The limit is not a number.");
        }
    }
    ordered_json items = ordered_json::array();
    for (ordered_json& draft : userDrafts(context, request.userId)) {
        // Checked before advancing, so drafts beyond the limit are not moved on by this call, and
        // a notice due for one of them waits for a later read. Discarded drafts don't use up the
        // limit.
        if (items.size() == limit)
            break;
        advanceAndSave(context, request.userId, draft);
        if (draft["state"] != "discarded")
            items.push_back(wire(draft));
    }
    return jsonReply(200, ordered_json{{"items", items}});
}

} // namespace

void addImportRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes, Clock clock,
                     PushTable& pushes)
{
    // Creates the table before any route can use it; on a database that already has it, this
    // changes nothing.
    store.withDatabase([](SQLite::Database& db) { db.exec(schema); });
    auto context = std::make_shared<Context>(Context{store, signer, shapes, std::move(clock), pushes});
    const std::string base = "/api/private/mobile/imports";
    // Handlers are plain functions with one signature, and this wrapper binds the shared context
    // to each, keeping it alive as long as the routes.
    const auto route = [&](const char* method, const std::string& path, Reply (*handler)(const Context&, const RouteRequest&)) {
        router.add(method, base + path, true, [context, handler](const RouteRequest& request) { return handler(*context, request); });
    };
    route("GET", "", list);
    route("POST", "", createImport);
    route("POST", "/{id}/upload-url", uploadURL);
    route("POST", "/{id}/complete", completeImport);
    route("GET", "/{id}", detail);
    route("PATCH", "/{id}", updateImport);
    route("POST", "/{id}/background", background);
    route("POST", "/{id}/retry", retry);
    route("POST", "/{id}/discard", discard);
    route("POST", "/{id}/publish", publish);
    route("GET", "/{id}/audio", audio);
}

} // namespace keldra::devserver
