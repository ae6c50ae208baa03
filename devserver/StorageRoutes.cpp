#include "devserver/StorageRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <SQLiteCpp/Statement.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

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

struct ByteRange {
    std::size_t first;
    std::size_t last; // inclusive
};

std::optional<std::size_t> parseOffset(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range of an object of `size` bytes.
// Anything else (several ranges, another unit) is no range: the whole object is served.
struct RangeRequest {
    bool asked = false;
    std::optional<ByteRange> range; // none when asked but unsatisfiable
};

RangeRequest parseRange(const std::string& header, std::size_t size)
{
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit) || header.find(',') != std::string::npos)
        return {};
    const std::string_view rangeText = std::string_view(header).substr(unit.size());
    const auto dash = rangeText.find('-');
    if (dash == std::string_view::npos)
        return {};
    const std::string_view firstText = rangeText.substr(0, dash);
    const std::string_view lastText = rangeText.substr(dash + 1);
    if (firstText.empty()) {
        const auto suffix = parseOffset(lastText);
        if (!suffix)
            return {};
        if (*suffix == 0 || size == 0)
            return {true, std::nullopt};
        return {true, ByteRange{size - std::min(*suffix, size), size - 1}};
    }
    const auto first = parseOffset(firstText);
    const auto last = lastText.empty() ? std::nullopt : parseOffset(lastText);
    if (!first || (!lastText.empty() && (!last || *last < *first)))
        return {};
    if (*first >= size)
        return {true, std::nullopt};
    return {true, ByteRange{*first, std::min(last.value_or(size - 1), size - 1)}};
}

Reply getObject(const Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const std::string& path = request.params.at("path");
    if (auto refused = refusal(signer, request, path))
        return *refused;
    auto object = store.object(path);
    if (!object)
        return errorReply(404, "Not found", "NOT_FOUND");
    const std::size_t size = object->bytes.size();
    const RangeRequest range = parseRange(request.http.get_header_value("Range"), size);
    if (range.asked && !range.range) {
        Reply refused = errorReply(416, "Range not satisfiable", "RANGE_NOT_SATISFIABLE");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    Reply reply;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    reply.contentType = std::move(object->contentType);
    if (range.range) {
        const auto [first, last] = *range.range;
        reply.status = 206;
        reply.headers.emplace_back("Content-Range",
            "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + std::to_string(size));
        reply.body = object->bytes.substr(first, last - first + 1);
    } else {
        reply.body = std::move(object->bytes);
    }
    return reply;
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
