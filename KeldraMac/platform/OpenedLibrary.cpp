/*
 * Locates libraries installed beside the program and opens them for good: nothing closes the
 * handle.
 */
#include "platform/OpenedLibrary.h"

#include "core/Console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace keldra {

QString ownLibraryPath(const char* fileName)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/keldra/")
        + QString::fromUtf8(fileName));
}

const void* openOwnEntries(const QString& path, const char* symbol, const QString& failure)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    const void* entries = handle ? dlsym(handle, symbol) : nullptr;
    // A failed open and a missing symbol both end here, and dlerror() gives the reason for
    // whichever came last.
    if (!entries)
        printLine(lcPlatform, QtWarningMsg, failure + QString::fromLocal8Bit(dlerror()));
    return entries;
}

} // namespace keldra
