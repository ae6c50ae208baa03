#pragma once

#include <filesystem>

namespace keldra::devserver {

class Router;

// The command-line tool's releases, as the setup script downloads them: "/cli/latest/" and
// "/cli/alpha/" each hold "keldra-<target>.tar.gz" for "x86_64-unknown-linux-gnu" and
// "aarch64-unknown-linux-gnu", the executable "keldra" at the archive's top level (the stand-in's
// own tool, read from `tool` at each request), and "SHA256SUMS" listing both archives. No sign-in.
void addCLIReleaseRoutes(Router& router, std::filesystem::path tool);

} // namespace keldra::devserver
