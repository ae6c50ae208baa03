#include "devserver/StandInRuntime.h"

#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "devserver/RegistryRoutes.h"

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <sys/utsname.h>

namespace keldra::devserver {

namespace {

constexpr const char* ociManifestType = "application/vnd.oci.image.manifest.v1+json";

// OCI names for the machine's architecture.
std::string standInArchitecture()
{
    utsname machine{};
    uname(&machine);
    const std::string name = machine.machine;
    if (name == "x86_64")
        return "amd64";
    if (name == "aarch64")
        return "arm64";
    return name;
}

std::string readStandInFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("the runtime's guest file " + path.string() + " cannot be read");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A tar of the files under their names, with fixed times, so the same files give the same digest.
std::string standInLayer(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string tar;
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_open(
        writer.get(), &tar, nullptr,
        [](archive*, void* out, const void* bytes, size_t count) -> la_ssize_t {
            static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), count);
            return static_cast<la_ssize_t>(count);
        },
        nullptr);
    for (const auto& [name, bytes] : files) {
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0755);
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), bytes.data(), bytes.size());
    }
    archive_write_close(writer.get());
    return tar;
}

nlohmann::json standInDescriptor(const char* mediaType, const std::string& digest, std::size_t size)
{
    return {{"mediaType", mediaType}, {"digest", digest}, {"size", size}};
}

// Pushes one image behind an index and answers its manifest record.
nlohmann::json pushStandInImage(DevServer& server, const std::string& repository, const std::string& layer,
    const std::string& registry)
{
    RegistryImages& images = server.registry();
    const std::string arch = standInArchitecture();
    const std::string config = nlohmann::json{{"architecture", arch}, {"os", "linux"},
        {"config", {{"Labels", {{"image", repository}}}}}, {"rootfs", {{"type", "layers"}}}}
                                   .dump();
    const std::string manifest = nlohmann::json{{"schemaVersion", 2}, {"mediaType", ociManifestType},
        {"config", standInDescriptor("application/vnd.oci.image.config.v1+json", images.put(repository, config), config.size())},
        {"layers", {standInDescriptor("application/vnd.oci.image.layer.v1.tar", images.put(repository, layer), layer.size())}}}
                                     .dump();
    const std::string manifestDigest = images.put(repository, manifest);
    nlohmann::json entry = standInDescriptor(ociManifestType, manifestDigest, manifest.size());
    entry["platform"] = {{"architecture", arch}, {"os", "linux"}};
    const std::string indexDigest = images.put(repository, nlohmann::json{{"schemaVersion", 2},
        {"mediaType", "application/vnd.oci.image.index.v1+json"}, {"manifests", {entry}}}
                                                               .dump());
    return {{"reference", registry + "/" + repository + "@" + indexDigest}, {"indexDigest", indexDigest},
        {"manifestDigest", manifestDigest},
        {"compressedBytes", config.size() + layer.size() + manifest.size()}, {"unpackedBytes", layer.size()}};
}

} // namespace

const char* builtContainerizationRevision()
{
    return KELDRA_CONTAINERIZATION_REVISION;
}

std::string publishStandInRuntime(DevServer& server, const std::filesystem::path& guest)
{
    const std::string registry = "127.0.0.1:" + std::to_string(server.tlsPort());
    const std::string pythonLayer = standInLayer({
        {"usr/local/sbin/keldra-kernel-bridge", readStandInFile(guest / "keldra-kernel-bridge")},
        {"usr/local/sbin/keldra/__init__.py", readStandInFile(guest / "keldra" / "__init__.py")},
    });
    const std::string initLayer = standInLayer({{"sbin/vminitd", "#!/bin/sh\nexec \"$@\"\n"}});
    std::string kernel = "stand-in kernel\n";
    while (kernel.size() < 64 * 1024)
        kernel += kernel;
    server.registry().putRuntimeFile("vmlinux", kernel);
    nlohmann::ordered_json manifest{{"runtimeVersion", ""}, {"bridgeProtocol", 1},
        {"containerizationRevision", builtContainerizationRevision()}, {"architecture", standInArchitecture()},
        {"minimumMacOS", "14.0"},
        {"images",
            {{"kernelPython", pushStandInImage(server, "notebook/kernel-python", pythonLayer, registry)},
                {"vminit", pushStandInImage(server, "notebook/vminit", initLayer, registry)}}},
        {"kernel", {{"url", server.tlsBaseURL() + "/runtime/vmlinux"}, {"sha256", crypto::sha256Hex(kernel)},
                       {"size", kernel.size()}}}};
    // The version changes with anything the runtime holds.
    manifest["runtimeVersion"] = "standin-" + crypto::sha256Hex(manifest.dump()).substr(0, 12);
    return manifest.dump(2);
}

} // namespace keldra::devserver
