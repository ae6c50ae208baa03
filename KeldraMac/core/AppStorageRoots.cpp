/*
 * Joins the per-user data and cache folders with the bundle identifier.
 */
#include "core/AppStorageRoots.h"

#include "core/BundleInfo.h"

#include <QDir>
#include <QStandardPaths>

namespace keldra {

namespace {

QString folderBelow(const QString& base, const QString& name)
{
    // cleanPath drops a trailing slash, so "/" goes on after it: "/d/" and "x" give "/d/x/".
    return QDir::cleanPath(base + u'/' + name) + u'/';
}

} // namespace

const AppStorageRoots& AppStorageRoots::shared()
{
    static const AppStorageRoots roots = make(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
        BundleInfo::shared().string(QStringLiteral("CFBundleIdentifier")).value_or(QString()));
    return roots;
}

AppStorageRoots AppStorageRoots::make(const QString& dataHome, const QString& cacheHome, const QString& bundleIdentifier)
{
    // shared() passes a missing identifier as an empty string; without the fallback both roots
    // would be the bare base folders.
    const QString identifier = bundleIdentifier.isEmpty() ? QString::fromLatin1(fallbackBundleIdentifier) : bundleIdentifier;
    return {folderBelow(dataHome, identifier), folderBelow(cacheHome, identifier)};
}

} // namespace keldra
