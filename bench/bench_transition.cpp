// The storage transition verifies every moved file by its digest: the file digest against Qt's own
// SHA-256 over the same 256 MiB file, as throughput (Qt's time over ours; above 1 is faster).

#include "RandomFile.h"

#include "platform/FileDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using keldra::bench::bestOfThree;
using keldra::bench::secondsSince;

constexpr qint64 fileBytes = 256LL << 20;

QByteArray qtDigest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/recording.m4a");
    if (!keldra::bench::writeRandomFile(path, fileBytes)) {
        std::fprintf(stderr, "bench_transition: the file could not be written\n");
        return 1;
    }
    QString ours;
    QByteArray reference;
    const double oursSeconds = bestOfThree([&] { ours = keldra::fileSha256Hex(path); });
    const double qtSeconds = bestOfThree([&] { reference = qtDigest(path); });
    if (ours.toLatin1() != reference) {
        std::fprintf(stderr, "bench_transition: the digests differ\n");
        return 1;
    }
    std::printf("hash_ratio: %.3f\n", qtSeconds / oursSeconds);
    return 0;
}
