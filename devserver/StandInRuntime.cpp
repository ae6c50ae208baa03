/*
 * Packs two folders into container images, registers them with the server's registry and describes
 * them in a JSON runtime manifest. Content is addressed by digest, so the work runs from the
 * inside out: layer and config, then image manifest, then index, then the runtime manifest that
 * names them. Paths are sorted before packing so that the same files give the same bytes, and with
 * them the same digests and version. The server's TLS port must be known before publishing, since
 * it becomes part of the image references.
 */
#include "devserver/StandInRuntime.h"

#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "devserver/RegistryRoutes.h"
#include "devserver/StandInTar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <sys/utsname.h>

namespace keldra::devserver {

namespace {

constexpr const char* ociManifestType = "application/vnd.oci.image.manifest.v1+json";

// OCI names for the machine's architecture.
std::string standInArchitecture()
{
    // A name other than these two passes through unchanged, so a machine that already reports
    // "arm64" keeps it.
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

// The guest's programs inside the image, as the sandbox runs them.
constexpr const char* standInGuestFolder = "usr/local/sbin";

// A folder's folders, files and links in name order, named under `prefix`; anything else is left
// out, and so is every path `skipped` names (relative to the folder), with what lies under it.
void addStandInTree(StandInTar& tar, const std::filesystem::path& root, const std::string& prefix,
    const std::function<bool(const std::filesystem::path&)>& skipped)
{
    namespace fs = std::filesystem;
    // Directory iteration has no fixed order, and the order of entries changes the layer's digest.
    // Sorting settles it and puts a folder before what lies in it.
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        // symlink_status looks at the link itself. With status() a link would be packed as its
        // target, and a dangling one left out.
        const fs::file_status status = fs::symlink_status(path);
        const fs::path relative = path.lexically_relative(root);
        // Skipping a folder does not stop the walk below it, so the predicate must also answer
        // true for the paths inside.
        if (skipped(relative))
            continue;
        const std::string name = prefix + relative.string();
        const auto perm = static_cast<unsigned>(status.permissions() & fs::perms::mask);
        if (fs::is_symlink(status))
            tar.addLink(name, fs::read_symlink(path).string());
        else if (fs::is_directory(status))
            tar.addFolder(name, perm);
        else if (fs::is_regular_file(status))
            tar.addFile(name, perm, readStandInFile(path));
    }
}

nlohmann::json standInDescriptor(const char* mediaType, const std::string& digest, std::size_t size)
{
    return {{"mediaType", mediaType}, {"digest", digest}, {"size", size}};
}

// Pushes one image behind an index and answers its manifest record.
nlohmann::json pushStandInImage(DevServer& server, const std::string& repository, const std::string& layer,
    const std::string& registry)
{
    // Each put() returns the digest that the next document up has to quote, which fixes the order
    // of the steps here.
    RegistryImages& images = server.registry();
    const std::string arch = standInArchitecture();
    const std::string config = nlohmann::json{{"architecture", arch}, {"os", "linux"},
        {"config", {{"Labels", {{"image", repository}}}}}, {"rootfs", {{"type", "layers"}}}}
                                   .dump();
    // The manifest is kept as text because its digest and size must describe the very bytes that
    // are stored; dumping it again after a change would break the match.
    const std::string manifest = nlohmann::json{{"schemaVersion", 2}, {"mediaType", ociManifestType},
        {"config", standInDescriptor("application/vnd.oci.image.config.v1+json", images.put(repository, config), config.size())},
        {"layers", {standInDescriptor("application/vnd.oci.image.layer.v1.tar", images.put(repository, layer), layer.size())}}}
                                     .dump();
    const std::string manifestDigest = images.put(repository, manifest);
    nlohmann::json entry = standInDescriptor(ociManifestType, manifestDigest, manifest.size());
    // The platform lets a client choose this manifest from the index by architecture and system.
    entry["platform"] = {{"architecture", arch}, {"os", "linux"}};
    const std::string indexDigest = images.put(repository, nlohmann::json{{"schemaVersion", 2},
        {"mediaType", "application/vnd.oci.image.index.v1+json"}, {"manifests", {entry}}}
                                                               .dump());
    // The reference is pinned to the index's digest, not to a tag. The layer counts in full in
    // both sizes; the first adds the config and the manifest, but not the index.
    return {{"reference", registry + "/" + repository + "@" + indexDigest}, {"indexDigest", indexDigest},
        {"manifestDigest", manifestDigest},
        {"compressedBytes", config.size() + layer.size() + manifest.size()}, {"unpackedBytes", layer.size()}};
}

} // namespace

const char* builtContainerizationRevision()
{
    return KELDRA_CONTAINERIZATION_REVISION;
}

std::string publishStandInRuntime(DevServer& server, const std::filesystem::path& guest, const std::filesystem::path& root)
{
    // The checks on both folders come before anything is published, so a missing Python or bridge
    // leaves the registry untouched.
    if (!std::filesystem::exists(root / "usr/bin/python3"))
        throw std::runtime_error("the runtime's root file system " + root.string() + " has no usr/bin/python3 (scripts/"
                                 "make-runtime-rootfs makes it; a reason it could not is left in " + root.string() + ".problem)");
    const std::string registry = "127.0.0.1:" + std::to_string(server.tlsPort());
    if (!std::filesystem::exists(guest / "keldra-kernel-bridge"))
        throw std::runtime_error("the runtime's guest folder " + guest.string() + " has no keldra-kernel-bridge");
    // The image carries its guest programs: this folder's, in place of any the root holds.
    StandInTar python;
    const std::filesystem::path guestFolder = standInGuestFolder;
    addStandInTree(python, root, "", [&guestFolder](const std::filesystem::path& path) {
        // True when the path starts with the guest folder, compared name by name: "usr/local/sbin"
        // and "usr/local/sbin/tool" are left out, while "usr/local" and "usr/local/sbin2" stay.
        return std::mismatch(path.begin(), path.end(), guestFolder.begin(), guestFolder.end()).second == guestFolder.end();
    });
    // The guest folder needs its parent in the layer. It is added just when the root has none, as
    // the walk above has otherwise packed it already.
    if (!std::filesystem::is_directory(root / "usr/local"))
        python.addFolder("usr/local", 0755);
    // The walk skipped the root's own entry for this folder, and walking the guest folder does not
    // yield the folder itself, so it is added here.
    python.addFolder(standInGuestFolder, 0755);
    // Python's caches of a checkout that ran its programs are no part of them.
    addStandInTree(python, guest, std::string(standInGuestFolder) + "/", [](const std::filesystem::path& path) {
        // Compares every name in the path, so the cache folder and the files in it are both left
        // out.
        return std::find(path.begin(), path.end(), "__pycache__") != path.end();
    });
    const std::string pythonLayer = python.finish();
    StandInTar init;
    // The init program simply replaces itself with the command given as its arguments.
    init.addFile("sbin/vminitd", 0755, "#!/bin/sh\nexec \"$@\"\n");
    const std::string initLayer = init.finish();
    std::string kernel = "stand-in kernel\n";
    // Doubling the 16-byte line twelve times gives exactly 65536 bytes.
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
