#pragma once

#include <QString>
#include <QUrl>

namespace keldra {

// One file the user chose to import into the account.
struct ImportItem {
    // A lower-case UUID.
    QString id;
    QUrl file;
    // The file's name as chosen.
    QString sourceName;
    // The file's name without its extension.
    QString title;

    bool operator==(const ImportItem&) const = default;
};

} // namespace keldra
