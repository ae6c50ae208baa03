#pragma once

#include <filesystem>
#include <string>

namespace keldra::devserver {

class DevServer;

// Publishes a notebook runtime on the server's https listener: the kernel-python image (a layer of
// the guest's own programs; the sandbox runs the host's files), the init image and a small kernel
// file, all pinned by digest in the runtime manifest it returns as JSON text. The same guest
// folder gives the same manifest, so a program started again finds its runtime prepared.
std::string publishStandInRuntime(DevServer& server, const std::filesystem::path& guest);

// The revision of the sandbox's container code this build checks runtimes against.
const char* builtContainerizationRevision();

} // namespace keldra::devserver
