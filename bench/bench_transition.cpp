// The storage transition verifies every moved file by its digest: the file digest against Qt's own
// SHA-256 over the same 256 MiB file, as throughput (Qt's time over ours; above 1 is faster).

#include "BenchTiming.h"

#include "platform/FileDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using keldra::bench::SteadyClock;
using keldra::bench::secondsSince;

constexpr qint64 fileBytes = 256LL << 20;

bool writeRandom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < fileBytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

template <class Work>
double bestOfThree(Work work)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = SteadyClock::now();
        work();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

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
    if (!writeRandom(path)) {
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
