/*
 * Serves generated model files and their digests by name. Nothing is stored: the bytes are
 * computed from the file name whenever they are needed, so downloads, digests and the wrong copies
 * all start from the same content.
 */
#include "devserver/ModelFileRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "devserver/Router.h"

#include <array>
#include <cstdint>

namespace keldra::devserver {

namespace {

// A name added here is served, listed in SHA256SUMS and covered by scriptWrongModelFiles without
// further changes.
constexpr std::array catalogue{"ggml-large-v3-turbo.bin", "ggml-small.bin", "ggml-base.bin"};
constexpr std::size_t fileSize = 256 * 1024;

// The file format's magic number, then bytes that differ from file to file.
std::string standInModel(const std::string& fileName)
{
    std::string bytes = "lmgg";
    // The same name gives the same 262144 bytes each time, since the state starts from its length
    // and characters and unsigned arithmetic wraps. The cast to unsigned char keeps the result
    // independent of whether char is signed.
    std::uint32_t state = static_cast<std::uint32_t>(fileName.size()) * 2654435761u;
    for (const char c : fileName)
        state = state * 31 + static_cast<unsigned char>(c);
    while (bytes.size() < fileSize) {
        state = state * 1664525u + 1013904223u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace

std::optional<std::string> modelFileBytes(const std::string& fileName)
{
    for (const char* name : catalogue) {
        if (fileName == name)
            return standInModel(fileName);
    }
    return std::nullopt;
}

std::optional<std::string> modelFileDigest(const std::string& fileName)
{
    const std::optional<std::string> bytes = modelFileBytes(fileName);
    if (!bytes)
        return std::nullopt;
    return crypto::sha256Hex(*bytes);
}

void scriptWrongModelFiles(DevServer& server)
{
    for (const char* name : catalogue) {
        Fault wrong;
        wrong.status = 200;
        wrong.contentType = "application/octet-stream";
        wrong.body = standInModel(name);
        // XOR with a non-zero value changes the byte for certain. SHA256SUMS still names the
        // digest of the right bytes, so a comparison fails.
        wrong.body[wrong.body.size() / 2] ^= 0x5a;
        server.failNext("GET", std::string("/models/") + name, std::move(wrong));
    }
}

void addModelFileRoutes(Router& router)
{
    router.add("GET", "/models/{file}", false, [](const RouteRequest& request) {
        const std::string& file = request.params.at("file");
        if (file == "SHA256SUMS") {
            std::string sums;
            for (const char* name : catalogue)
                sums += *modelFileDigest(name) + "  " + name + "\n";
            return Reply{200, "text/plain", std::move(sums)};
        }
        auto bytes = modelFileBytes(file);
        if (!bytes)
            return notFound();
        return Reply{200, "application/octet-stream", std::move(*bytes)};
    });
}

} // namespace keldra::devserver
