#include "devserver/ModelFileRoutes.h"

#include "devserver/Router.h"

#include <array>
#include <cstdint>

namespace keldra::devserver {

namespace {

constexpr std::array catalogue{"ggml-large-v3-turbo.bin", "ggml-small.bin", "ggml-base.bin"};
constexpr std::size_t fileSize = 256 * 1024;

// The file format's magic number, then bytes that differ from file to file.
std::string standInModel(const std::string& fileName)
{
    std::string bytes = "lmgg";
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

void addModelFileRoutes(Router& router)
{
    router.add("GET", "/models/{file}", false, [](const RouteRequest& request) {
        auto bytes = modelFileBytes(request.params.at("file"));
        if (!bytes)
            return notFound();
        return Reply{200, "application/octet-stream", std::move(*bytes)};
    });
}

} // namespace keldra::devserver
