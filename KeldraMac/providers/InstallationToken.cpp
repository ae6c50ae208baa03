/*
 * Reads the stored token or, when the file does not hold exactly one, replaces it with fresh
 * random bytes, returned only once the new file is committed.
 */
#include "providers/InstallationToken.h"

#include "core/AppStorageRoots.h"
#include "core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace keldra {

std::optional<QByteArray> InstallationToken::load(const QString& path)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // One byte more than a token is asked for, so a longer file reads as 33 bytes and is
        // refused instead of being cut to 32.
        const QByteArray bytes = existing.read(size + 1);
        if (bytes.size() == size)
            return bytes;
    }
    QByteArray token(size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), size / 4);
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath()))
        return std::nullopt;
    QSaveFile file(path);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly) || file.write(token) != size || !file.commit())
        return std::nullopt;
    return token;
}

QString InstallationToken::defaultPath()
{
    return AppStorageRoots::shared().applicationSupport + QStringLiteral("push-installation-token");
}

} // namespace keldra
