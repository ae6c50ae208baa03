/*
 * Maps the runtime's parts to paths under one root folder; apart from installedVersions, which
 * reads the disk, the methods just build strings and create nothing.
 */
#include "sandcell/RuntimeLayout.h"

#include <QDir>
#include <QStandardPaths>

namespace sandcell {

RuntimeLayout RuntimeLayout::standard()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt returns an empty string when it cannot determine the location, and the root would then
    // start at "/Keldra".
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return {QDir::cleanPath(base) + QStringLiteral("/Keldra/Runtime")};
}

QString RuntimeLayout::blobs() const
{
    return root + QStringLiteral("/blobs");
}

QString RuntimeLayout::staging() const
{
    return root + QStringLiteral("/staging");
}

QString RuntimeLayout::version(const QString& runtimeVersion) const
{
    return root + QStringLiteral("/versions/") + runtimeVersion;
}

QString RuntimeLayout::kernel(const QString& digest) const
{
    return root + QStringLiteral("/kernels/") + digest + QStringLiteral("/vmlinux");
}

// Names come back unsorted, and plain files are listed along with folders. Dot names are left out,
// and a missing versions folder gives an empty list.
QStringList RuntimeLayout::installedVersions() const
{
    const QDir versions(root + QStringLiteral("/versions"));
    QStringList names;
    for (const QString& name :
         versions.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    return names;
}

} // namespace sandcell
