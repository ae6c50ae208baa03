/*
 * Stores and returns objects over HTTP for requests whose path and signature are accepted. An
 * upload is checked in stages: path and signature, then the announced type, then, once the body
 * lies in a file, its size and digest; after that the store takes the file over. Announcements sit
 * in two tables of the store's database, keyed by object path, and have to be recorded before the
 * upload arrives to have an effect. An upload to a path with no announced type is stored with
 * whatever type and size it brings.
 */
#include "devserver/StorageRoutes.h"

#include "devserver/RangedReply.h"

#include "devserver/Crypto.h"
#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <SQLiteCpp/Statement.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace keldra::devserver {

namespace {

// Run from several places, whichever comes first, hence IF NOT EXISTS. With the digest in a table
// of its own, replacing one kind of row leaves the other alone.
constexpr const char* announcementSchema = R"sql(
CREATE TABLE IF NOT EXISTS storage_announcements (
    path TEXT PRIMARY KEY,
    content_type TEXT NOT NULL,
    size INTEGER
);
CREATE TABLE IF NOT EXISTS storage_digests (
    path TEXT PRIMARY KEY,
    sha256 TEXT NOT NULL
);
)sql";

// An empty size or digest means that it is not checked; the content type is compared in each case.
struct Announcement {
    std::string contentType;
    std::optional<std::int64_t> size;
    std::optional<std::string> sha256;
};

// The digest is looked up only when a row in storage_announcements exists, so announceDigest()
// takes effect together with announceUpload(), in either order.
std::optional<Announcement> announcement(Store& store, const std::string& path)
{
    return store.withDatabase([&](SQLite::Database& db) -> std::optional<Announcement> {
        SQLite::Statement query(db, "SELECT content_type, size FROM storage_announcements WHERE path = ?");
        query.bind(1, path);
        if (!query.executeStep())
            return std::nullopt;
        Announcement found{query.getColumn(0).getString(), std::nullopt};
        // SQLite reads NULL as 0, which would otherwise turn "no size announced" into "must be
        // empty".
        if (!query.getColumn(1).isNull())
            found.size = query.getColumn(1).getInt64();
        SQLite::Statement digest(db, "SELECT sha256 FROM storage_digests WHERE path = ?");
        digest.bind(1, path);
        if (digest.executeStep())
            found.sha256 = digest.getColumn(0).getString();
        return found;
    });
}

// The media type without parameters, in lower case.
std::string mediaType(const std::string& contentType)
{
    // Without a semicolon find() gives npos and substr() keeps the whole text. "Text/HTML ;
    // charset=utf-8" becomes "Text/HTML ", then loses its blank and ends as "text/html".
    std::string type = contentType.substr(0, contentType.find(';'));
    // For text that is all blanks, npos + 1 wraps to 0 and the whole string is erased.
    type.erase(type.find_last_not_of(" \t") + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::ranges::transform(type, type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

// A body received into a file beside the objects, with its size and digest.
struct ReceivedBody {
    std::filesystem::path file;
    std::uint64_t size = 0;
    std::string sha256;
};

// Writes, hashes and counts each piece in one pass. On success the caller owns the file and must
// remove it or hand it to the store; on failure it is removed here.
std::optional<ReceivedBody> receive(const Store& store, const RouteRequest& request)
{
    ReceivedBody body{store.incomingFile()};
    std::ofstream out(body.file, std::ios::binary);
    crypto::Sha256 digest;
    const BodySink sink = [&](const char* data, std::size_t size) {
        digest.add({data, size});
        body.size += size;
        return bool(out.write(data, static_cast<std::streamsize>(size)));
    };
    // Without a receiveBody function the body is already in the request and goes through the same
    // sink as a single piece.
    const bool complete = request.receiveBody ? request.receiveBody(sink)
                                              : sink(request.http.body.data(), request.http.body.size());
    // Closed before the test because buffered bytes may fail to reach the disk only now, which
    // sets the stream's fail state.
    out.close();
    if (!complete || !out) {
        std::filesystem::remove(body.file);
        return std::nullopt;
    }
    body.sha256 = digest.hex();
    return body;
}

// Parameters are ignored on both sides, so an announced "text/plain" accepts "text/plain;
// charset=utf-8". This needs only the headers and runs before any of the body is written to disk.
std::optional<Reply> typeMismatch(const std::optional<Announcement>& announced, const std::string& contentType)
{
    if (announced && mediaType(contentType) != mediaType(announced->contentType))
        return errorReply(400, "The content type differs from the announced one", "CONTENT_TYPE_MISMATCH");
    return std::nullopt;
}

// Size goes first, so a cut body is reported as SIZE_MISMATCH although its digest differs as well.
// A negative announced size turns into a huge unsigned number and matches no body.
std::optional<Reply> bodyMismatch(const std::optional<Announcement>& announced, const ReceivedBody& body)
{
    if (announced && announced->size && static_cast<std::uint64_t>(*announced->size) != body.size)
        return errorReply(400, "The size differs from the announced one", "SIZE_MISMATCH");
    // Compared as text, so the announced digest must use the same letter case as Sha256::hex().
    if (announced && announced->sha256 && body.sha256 != *announced->sha256)
        return errorReply(400, "The digest differs from the announced one", "DIGEST_MISMATCH");
    return std::nullopt;
}

// The path is checked before the signature so that an unsafe key is refused as such.
std::optional<Reply> refusal(const UploadSigner& signer, const RouteRequest& request, const std::string& path)
{
    if (!UploadSigner::isSafeObjectPath(path))
        return errorReply(400, "Invalid storage path", "INVALID_PATH");
    if (!signer.verify(path, request.http.get_param_value("expires"), request.http.get_param_value("signature")))
        return errorReply(403, "Forbidden", "INVALID_SIGNATURE");
    return std::nullopt;
}

// The body goes to a file as it arrives, so that no upload is held in memory whatever its size.
Reply putObject(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    std::string contentType = request.http.get_header_value("Content-Type");
    // An upload without a type counts as this one, both for the announcement check and for what is
    // stored.
    if (contentType.empty())
        contentType = "application/octet-stream";
    const auto announced = announcement(store, path);
    if (auto refused = typeMismatch(announced, contentType))
        return *refused;
    const auto body = receive(store, request);
    if (!body)
        return errorReply(400, "The upload did not arrive whole", "INCOMPLETE_UPLOAD");
    if (auto refused = bodyMismatch(announced, *body)) {
        std::filesystem::remove(body->file);
        return *refused;
    }
    // The store moves the received file to its own name, so nothing is left here to remove.
    store.putObjectFile(path, contentType, body->file, body->sha256);
    return Reply{};
}

Reply getObject(const Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    auto object = store.object(path);
    if (!object)
        return errorReply(404, "Not found", "NOT_FOUND");
    // The whole object is in memory by now; a range is cut from it and does not spare the reading.
    return rangedReply(request.http.get_header_value("Range"), std::move(object->bytes), std::move(object->contentType));
}

} // namespace

// A later announcement for the same path replaces the earlier type and size.
void announceUpload(Store& store, const std::string& objectPath, const std::string& contentType,
    std::optional<std::int64_t> size)
{
    store.withDatabase([&](SQLite::Database& db) {
        db.exec(announcementSchema);
        SQLite::Statement upsert(db,
            "INSERT OR REPLACE INTO storage_announcements (path, content_type, size) VALUES (?, ?, ?)");
        upsert.bind(1, objectPath);
        upsert.bind(2, contentType);
        // A parameter left unbound is NULL in SQLite, which announcement() reads as no announced
        // size.
        if (size)
            upsert.bind(3, *size);
        upsert.exec();
    });
}

// Built from the local end of the connection and not from the Host header, so the address is the
// one this server was reached on.
std::string storageOrigin(const RouteRequest& request)
{
    return "http://" + request.http.local_addr + ':' + std::to_string(request.http.local_port) + "/storage/";
}

void announceDigest(Store& store, const std::string& objectPath, const std::string& sha256)
{
    store.withDatabase([&](SQLite::Database& db) {
        db.exec(announcementSchema);
        SQLite::Statement upsert(db, "INSERT OR REPLACE INTO storage_digests (path, sha256) VALUES (?, ?)");
        upsert.bind(1, objectPath);
        upsert.bind(2, sha256);
        upsert.exec();
    });
}

// The handlers keep references to the store and the signer, so both must outlive the router's use
// of these routes.
void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(announcementSchema); });
    router.add("PUT", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return putObject(store, signer, request); });
    router.add("GET", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return getObject(store, signer, request); });
}

} // namespace keldra::devserver
