#pragma once

#include "codebase/AssistantGuide.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

// The one-run setup of a terminal assistant as a POSIX shell script: the assistant checked, the
// keldra tool linked (or a release fetched and checked against its sums), ~/.local/bin put on the
// PATH, the tool pointed at the server and signed in, the guide's commands run, and the file gone
// when it ends.
namespace assistant_setup_script {

struct UnsafeCommand {
    QString command;
    bool operator==(const UnsafeCommand&) const = default;
};
struct UnsupportedHost {
    bool operator==(const UnsupportedHost&) const = default;
};
struct NoCommands {
    bool operator==(const NoCommands&) const = default;
};
using BuildError = std::variant<UnsafeCommand, UnsupportedHost, NoCommands>;

// Where releases of the tool are fetched from when no tool comes with the program.
inline const QString releaseHost = QStringLiteral("https://downloads.keldra.app");
// The user default that fetches the releases from another host (the stand-in's, in development).
inline const QString releaseHostKey = QStringLiteral("keldra_cli_release_host");

// The script's text, or why none can be made. appToolPath: the tool beside the program, if any;
// releases: the host its releases come from when there is none.
std::variant<QString, BuildError> build(const AssistantGuide& guide, const QString& server,
                                        const std::optional<QString>& appToolPath, const QString& releases = releaseHost);
// "Keldra setup for <title>.command".
QString fileName(AssistantHost host);
// Always single-quoted, so the shell reads back exactly the text.
QString shellQuoted(const QString& text);
} // namespace assistant_setup_script

} // namespace keldra
