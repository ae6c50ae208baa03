#pragma once

#include "core/JsonFwd.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace keldra {

// The data files a notebook's sandbox can see, under the paths it sees them at, for the backend.
struct NotebookFileListing {
    struct Entry {
        QString path;
        qint64 bytes = 0;
        QString type;
        // ISO 8601, UTC, whole seconds, "Z".
        QString modifiedAt;

        bool operator==(const Entry&) const = default;
    };

    static constexpr qsizetype entryLimit = 2000;

    QString deviceId;
    std::vector<Entry> entries;
    bool truncated = false;
    QStringList missing;

    bool operator==(const NotebookFileListing&) const = default;

    // Lower-case extension → listing type; files of other extensions are not listed.
    static const QHash<QString, QString>& fileTypes();

    // Blocking file work: call off the main thread. Roots are (sandbox path, host folder) in order;
    // hidden items and links are skipped, unreadable roots and items too. Stops the whole scan at
    // the entry limit.
    static NotebookFileListing scan(const QString& deviceId, const std::vector<std::pair<QString, QString>>& roots,
                                    const QStringList& missing);
};

void to_json(json::Json& j, const NotebookFileListing::Entry& entry);
void to_json(json::Json& j, const NotebookFileListing& listing);

} // namespace keldra
