#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class Store;
class UploadSigner;

// "/storage/{path}": objects written and read through signed addresses, without authorisation.
// An object announced before its upload is only stored with the announced content type and, when
// a size was announced, that many bytes; anything else is refused with 400. A GET honours one byte
// range ("Range: bytes=..."): 206 with its Content-Range, 416 when it starts past the end.
void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer);

// Records what the upload to `objectPath` must carry.
void announceUpload(Store& store, const std::string& objectPath, const std::string& contentType,
    std::optional<std::int64_t> size);

} // namespace keldra::devserver
