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

namespace keldra::devserver {

namespace {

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

struct Announcement {
    std::string contentType;
    std::optional<std::int64_t> size;
    std::optional<std::string> sha256;
};

std::optional<Announcement> announcement(Store& store, const std::string& path)
{
    return store.withDatabase([&](SQLite::Database& db) -> std::optional<Announcement> {
        SQLite::Statement query(db, "SELECT content_type, size FROM storage_announcements WHERE path = ?");
        query.bind(1, path);
        if (!query.executeStep())
            return std::nullopt;
        Announcement found{query.getColumn(0).getString(), std::nullopt};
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
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(type.find_last_not_of(" \t") + 1);
    std::ranges::transform(type, type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

std::optional<Reply> mismatch(Store& store, const std::string& path, const std::string& contentType,
    const std::string& body)
{
    const auto announced = announcement(store, path);
    if (!announced)
        return std::nullopt;
    if (mediaType(contentType) != mediaType(announced->contentType))
        return errorReply(400, "The content type differs from the announced one", "CONTENT_TYPE_MISMATCH");
    if (announced->size && static_cast<std::uint64_t>(*announced->size) != body.size())
        return errorReply(400, "The size differs from the announced one", "SIZE_MISMATCH");
    if (announced->sha256 && crypto::sha256Hex(body) != *announced->sha256)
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

Reply putObject(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    std::string contentType = request.http.get_header_value("Content-Type");
    if (contentType.empty())
        contentType = "application/octet-stream";
    if (auto refused = mismatch(store, path, contentType, request.http.body))
        return *refused;
    store.putObject(path, contentType, request.http.body);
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
    return rangedReply(request.http.get_header_value("Range"), std::move(object->bytes), std::move(object->contentType));
}

} // namespace

void announceUpload(Store& store, const std::string& objectPath, const std::string& contentType,
    std::optional<std::int64_t> size)
{
    store.withDatabase([&](SQLite::Database& db) {
        db.exec(announcementSchema);
        SQLite::Statement upsert(db,
            "INSERT OR REPLACE INTO storage_announcements (path, content_type, size) VALUES (?, ?, ?)");
        upsert.bind(1, objectPath);
        upsert.bind(2, contentType);
        if (size)
            upsert.bind(3, *size);
        upsert.exec();
    });
}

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

void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(announcementSchema); });
    router.add("PUT", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return putObject(store, signer, request); });
    router.add("GET", "/storage/{path...}", false,
        [&store, &signer](const RouteRequest& request) { return getObject(store, signer, request); });
}

} // namespace keldra::devserver
