#pragma once

#include <QString>
#include <QStringList>

namespace sandcell {

// The places of the runtime folder tree. Nothing here creates anything; only installedVersions()
// reads the disk.
struct RuntimeLayout {
    // The runtime root, without a trailing "/".
    QString root;

    // "Keldra/Runtime" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static RuntimeLayout standard();

    QString blobs() const;
    QString staging() const;
    QString version(const QString& runtimeVersion) const;
    // The downloaded kernel of that hexadecimal SHA-256 digest.
    QString kernel(const QString& digest) const;
    // The names under "versions" that do not begin with "." (files too), as listed; empty when
    // the folder cannot be listed.
    QStringList installedVersions() const;
};

} // namespace sandcell
