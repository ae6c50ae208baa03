/*
 * Answers release downloads from one local executable. Each request reads the tool again, packs it
 * into a gzip tar and returns either that archive or the checksum list, so a rebuilt tool is
 * served without a restart. The archive does not depend on the target: both target names lead to
 * the same bytes and the list repeats one sum.
 */
#include "devserver/CLIReleaseRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Router.h"
#include "devserver/StandInTar.h"

#include <array>
#include <fstream>
#include <sstream>

namespace keldra::devserver {

namespace {

// Both the checksum list and the download lookup walk this array, so a target added here appears
// in each.
constexpr std::array<const char*, 2> releaseTargets{"x86_64-unknown-linux-gnu", "aarch64-unknown-linux-gnu"};

std::string releaseToolBytes(const std::filesystem::path& tool)
{
    std::ifstream in(tool, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The same bytes for the same tool, so that the sums listed match what is downloaded later.
std::string toolArchive(const std::string& bytes)
{
    StandInTar tar(StandInTar::Filter::gzip);
    tar.addFile("keldra", 0755, bytes);
    return tar.finish();
}

std::string archiveName(const char* target)
{
    return std::string("keldra-") + target + ".tar.gz";
}

Reply releaseFile(const std::filesystem::path& tool, const RouteRequest& request)
{
    const std::string& channel = request.params.at("channel");
    if (channel != "latest" && channel != "alpha")
        return errorReply(404, "No such release channel", "not_found");
    const std::string archive = toolArchive(releaseToolBytes(tool));
    const std::string& file = request.params.at("file");
    if (file == "SHA256SUMS") {
        std::string sums;
        // Two spaces between sum and name form the line that "sha256sum -c" reads.
        for (const char* target : releaseTargets)
            sums += crypto::sha256Hex(archive) + "  " + archiveName(target) + "\n";
        return Reply{200, "text/plain", sums, {}};
    }
    for (const char* target : releaseTargets) {
        if (file == archiveName(target))
            return Reply{200, "application/gzip", archive, {}};
    }
    return errorReply(404, "No such release file", "not_found");
}

} // namespace

void addCLIReleaseRoutes(Router& router, std::filesystem::path tool)
{
    // The handler owns its copy of the path, because it runs long after this call has returned.
    router.add("GET", "/cli/{channel}/{file}", false,
               [tool = std::move(tool)](const RouteRequest& request) { return releaseFile(tool, request); });
}

} // namespace keldra::devserver
