/*
 * Hashes a file piece by piece on a Qt Concurrent thread, while the awaiting coroutine stays
 * suspended.
 */
#include "FileDigest.h"

#include "Sha256.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace sandcell {

namespace {

std::optional<QString> digestFileNow(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Sha256 hash;
    // The buffer starts uninitialised, so only the count of bytes just read may be hashed.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 count = file.read(chunk.data(), chunk.size());
        // A failed read discards the partial hash; an empty file still yields a digest.
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        hash.add(chunk.constData(), static_cast<std::size_t>(count));
    }
    return hash.hex();
}

} // namespace

QCoro::Task<std::optional<QString>> sha256OfFile(QString path)
{
    co_return co_await QtConcurrent::run(digestFileNow, path);
}

} // namespace sandcell
