#include "devserver/CLIReleaseRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Router.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>

namespace keldra::devserver {

namespace {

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
    std::string out;
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_filter_option(writer.get(), "gzip", "timestamp", nullptr);
    archive_write_open(
        writer.get(), &out, nullptr,
        [](archive*, void* sink, const void* data, size_t count) -> la_ssize_t {
            static_cast<std::string*>(sink)->append(static_cast<const char*>(data), count);
            return static_cast<la_ssize_t>(count);
        },
        nullptr);
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), "keldra");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0755);
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    archive_write_header(writer.get(), entry.get());
    archive_write_data(writer.get(), bytes.data(), bytes.size());
    archive_write_close(writer.get());
    return out;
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
    router.add("GET", "/cli/{channel}/{file}", false,
               [tool = std::move(tool)](const RouteRequest& request) { return releaseFile(tool, request); });
}

} // namespace keldra::devserver
