#pragma once

#include <filesystem>
#include <string>

namespace keldra::devserver {

class DevServer;

// Publishes a notebook runtime on the server's https listener: the kernel-python image (one layer:
// the root file system folder, which the sandbox runs as its "/", with the guest's own programs),
// the init image and a small kernel file, all pinned by digest in the runtime manifest it returns
// as JSON text. The same folders give the same manifest, so a program started again finds its
// runtime prepared. Throws std::runtime_error when the root has no Python.
std::string publishStandInRuntime(DevServer& server, const std::filesystem::path& guest, const std::filesystem::path& root);

// The revision of the sandbox's container code this build checks runtimes against.
const char* builtContainerizationRevision();

} // namespace keldra::devserver
