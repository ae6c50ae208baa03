#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Where the outside log service is and how to reach it: the keys "AXIOM_TOKEN", "AXIOM_DATASET",
// "AXIOM_ORG_ID" and "AXIOM_HOST" of one JSON object in a settings file of the user's own. The
// token is a secret: a file that others may read is refused whole.
struct LogSettings {
    std::optional<QString> axiomToken;
    std::optional<QString> axiomDataset;
    std::optional<QString> axiomOrgId;
    // Host and optional port of the ingest service; always reached over https.
    QString host = QString::fromLatin1(defaultHost);

    static constexpr char defaultHost[] = "api.axiom.co";
    // Names the settings file in place of the default one.
    static constexpr char pathVariable[] = "KELDRA_LOG_SETTINGS";

    bool isConfigured() const { return axiomToken && axiomDataset; }

    // "log-settings.json" in the program's folder of the user's configuration, or the variable's file.
    static QString path();
    // Empty settings when the file is missing, unreadable, not a JSON object, or open to others.
    static LogSettings read(const QString& path);
    // Writes the file 0600, replacing it whole.
    bool write(const QString& path) const;

    bool operator==(const LogSettings&) const = default;
};

} // namespace keldra
