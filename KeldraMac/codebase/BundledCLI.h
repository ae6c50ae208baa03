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
};

} // namespace keldra
