#pragma once

#include <QString>

#include <map>

namespace keldra {

// What of the program's environment reaches the command-line tool: only the 15 names it needs
// (home, user, temporary folder, language, Codex's home, proxies, certificates), so that nothing
// else the program was started with leaks into the tool or the agents it runs.
std::map<QString, QString> sanitizedEnvironment(const std::map<QString, QString>& environment);

// The process's own environment.
std::map<QString, QString> processEnvironment();

// The search path the tool runs with, whatever the program's own.
inline constexpr char toolSearchPath[] = "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin";

} // namespace keldra
