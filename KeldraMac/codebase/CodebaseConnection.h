#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace keldra {

// One local code folder the user pointed the program at, with whether Codex may read it and which
// plan steps used it last.
struct CodebaseConnection {
    static constexpr qsizetype recentStepLimit = 20;

    QUuid id;
    QString displayName;
    // Absolute, symbolic links resolved, no trailing "/" (except the root itself).
    QString folderPath;
    std::optional<QString> repositoryIdentity;
    // Whole seconds, UTC.
    std::optional<QDateTime> authorizedAt;
    // Step keys, most recent first, no duplicates.
    QStringList recentSteps;
    // Finds the folder again after a move (platform/FileBookmark).
    std::optional<QByteArray> bookmark;

    bool isAuthorized() const { return authorizedAt.has_value(); }
    bool operator==(const CodebaseConnection&) const = default;

    // The path a folder is known by: symbolic links resolved, "." and ".." removed, no final "/".
    static QString normalizedPath(const QString& folder);
};
void from_json(const json::Json& j, CodebaseConnection& value);
void to_json(json::Json& j, const CodebaseConnection& value);

} // namespace keldra
