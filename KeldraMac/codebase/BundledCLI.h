#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The command-line tool installed with the program, as "libexec/keldra/keldra" beside the
// program's own folder, with the three facts the build recorded about it. Found afresh by every
// caller: it exists only for a file that was executable when it was located.
struct BundledCLI {
    QString executable;
    // "KeldraCLIVersion": the supervisor refuses a tool reporting another version.
    std::optional<QString> version;
    // "KeldraCLIProtocol" and "KeldraSourceRevision", carried along.
    std::optional<QString> protocolVersion;
    std::optional<QString> sourceRevision;

    bool operator==(const BundledCLI&) const = default;

    // The tool below the install prefix of a program living in `programFolder`.
    static std::optional<BundledCLI> locate(const QString& programFolder);
    // The tool of the running program.
    static std::optional<BundledCLI> locateInstalled();
    // A recorded information value, trimmed; none when empty or an unfilled "$(" placeholder.
    static std::optional<QString> infoValue(const QString& key);

    // Once a launch: the user's "~/.local/bin/keldra", when it links to the tool of another copy of
    // the program, is pointed at this copy's tool. A link pointed elsewhere is left alone, a missing
    // one is never made, and a development build never takes the link. Never fails.
    static void relinkCommandLineTool(const QString& home, const std::optional<BundledCLI>& tool);
    static bool shouldRelinkCommandLineTool(const std::optional<QString>& linkTarget, const QString& toolPath,
                                            bool developmentBuild);
    // "KeldraDevelopmentBuild" is "1".
    static bool isDevelopmentBuild();
};

} // namespace keldra
