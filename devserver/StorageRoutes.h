#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
struct RouteRequest;
class Store;
class UploadSigner;

// "/storage/{path}": objects written and read through signed addresses, without authorisation.
// An object announced before its upload is only stored with the announced content type and, when
// a size or digest was announced, that many bytes with that digest; anything else is refused with 400. A GET honours one byte
// range ("Range: bytes=..."): 206 with its Content-Range, 416 when it starts past the end.
void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer);

// "http://<address>:<port>/storage/" of the server that took the request: signed targets go after it.
std::string storageOrigin(const RouteRequest& request);

// Records what the upload to `objectPath` must carry.
void announceUpload(Store& store, const std::string& objectPath, const std::string& contentType,
    std::optional<std::int64_t> size);
// Records the SHA-256 (lower-case hex) the upload to `objectPath` must have.
void announceDigest(Store& store, const std::string& objectPath, const std::string& sha256);

} // namespace keldra::devserver
