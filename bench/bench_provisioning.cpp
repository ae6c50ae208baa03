// The runtime's downloads and measurements, each against a reference in the same run.
// download_ratio: 256 MiB from the stand-in, hashed and synced into place by VerifiedDownloader,
// over curl writing the file and sha256sum reading it back. hash_ratio: the library's EVP file
// digest over sha256sum, of a 256 MiB file on tmpfs. tree_walk_ratio: allocatedBytes of 10,000
// files over du.

#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"
#include "FileDigest.h"
#include "devserver/DevServer.h"
#include "devserver/RegistryRoutes.h"

#include <sandcell/RuntimeProvisioner.h>
#include <sandcell/VerifiedDownloader.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using keldra::bench::SteadyClock;
using keldra::bench::secondsSince;
// The cast comes before the shift, so the arithmetic is done in qsizetype: 2^28, or 268,435,456
// bytes. The whole amount is held in memory while it is generated.
constexpr qsizetype downloadBytes = qsizetype(256) << 20;
constexpr int rounds = 3;
constexpr int treeFiles = 10000;

// A linear congruential generator from a fixed start, so each run downloads and hashes identical
// bytes. Unsigned overflow wraps modulo 2^32, which the generator relies on. The first step gives
// 11 * 1664525 + 1013904223 = 1032213998, whose top byte is 61. The top byte is taken because the
// low bits of such a generator repeat after short cycles.
QByteArray benchPattern(qsizetype count)
{
    // Skipping the fill is sound only because the loop below writes each byte.
    QByteArray bytes(count, Qt::Uninitialized);
    quint32 state = 11;
    for (qsizetype i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The time covers starting the shell as well as the command itself. A non-zero exit is reported on
// stderr and the elapsed time is still returned, so stderr has to be read along with the ratios.
double runShell(const QString& command)
{
    const auto start = SteadyClock::now();
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // -1 turns off QProcess's default 30 second limit.
    shell.waitForFinished(-1);
    if (shell.exitCode() != 0)
        std::fprintf(stderr, "reference failed: %s\n", qPrintable(command));
    return secondsSince(start);
}

double median(std::vector<double> values)
{
    return keldra::bench::percentile(std::move(values), 0.5);
}

double downloadRatio()
{
    QTemporaryDir data;
    // The server's root lies inside data, which is declared first and therefore removed only after
    // the server is destroyed.
    keldra::devserver::DevServer server({std::filesystem::path(data.path().toStdString())});
    server.start();
    const QByteArray body = benchPattern(downloadBytes);
    // Hashed once, outside the timed rounds; the downloader gets the expected digest and size
    // ready made.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    server.registry().putRuntimeFile("bench.bin", body.toStdString());
    const QUrl url(QString::fromStdString(server.baseURL() + "/runtime/bench.bin"));
    const sandcell::VerifiedDownloader downloader(sandcell::VerifiedDownloader::makeSession());
    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
        // A new folder each round, deleted with its contents at the end of the round, so copies
        // don't pile up on disk.
        QTemporaryDir folder;
        const QString to = folder.filePath(QStringLiteral("bench.bin"));
        const auto start = SteadyClock::now();
        keldra::bench::runLoop(downloader.fetch(url, to, digest, body.size()));
        ours.push_back(secondsSince(start));
        // curl writes to the same path, so our copy goes first and both sides create a new file.
        QFile::remove(to);
        // The two-argument arg() substitutes in one pass, so a percent sequence in the path or URL
        // is not expanded again. With && a failure in any of the three commands reaches runShell's
        // exit check.
        reference.push_back(runShell(QStringLiteral("curl -s -o '%1' '%2' && sha256sum '%1' >/dev/null && sync '%1'")
                                         .arg(to, url.toString())));
    }
    return keldra::bench::printedRatio("download_ours", median(ours), "download_curl_sha256sum", median(reference));
}

double hashRatio()
{
    QTemporaryDir folder(QStringLiteral("/dev/shm/keldra-bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("hash.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(benchPattern(downloadBytes));
    // Closing flushes QFile's buffer, so both hashers see the full file.
    file.close();
    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
        const auto start = SteadyClock::now();
        keldra::bench::runLoop(sandcell::sha256OfFile(path));
        ours.push_back(secondsSince(start));
        reference.push_back(runShell(QStringLiteral("sha256sum '%1' >/dev/null").arg(path)));
    }
    return keldra::bench::printedRatio("hash_ours", median(ours), "hash_sha256sum", median(reference));
}

double treeWalkRatio()
{
    QTemporaryDir folder;
    for (int i = 0; i < treeFiles; ++i) {
        // One hundred folders of one hundred files: file 0 goes to d0/f0, file 9999 to d99/f9999.
        // The folder is made when its first file comes up.
        const QString sub = folder.filePath(QStringLiteral("d%1").arg(i / 100));
        if (i % 100 == 0)
            QDir().mkpath(sub);
        QFile file(sub + QStringLiteral("/f%1").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    std::vector<double> ours;
    std::vector<double> reference;
    // Nine rounds here, three times as many as for the 256 MiB measurements.
    for (int round = 0; round < rounds * 3; ++round) {
        const auto start = SteadyClock::now();
        if (sandcell::RuntimeProvisioner::allocatedBytes(folder.path()) <= 0)
            std::fprintf(stderr, "nothing measured\n");
        ours.push_back(secondsSince(start));
        reference.push_back(runShell(QStringLiteral("du -s '%1' >/dev/null").arg(folder.path())));
    }
    return keldra::bench::printedRatio("tree_walk_ours", median(ours), "tree_walk_du", median(reference));
}

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before the measurements run their event loops.
    QCoreApplication app(argc, argv);
    std::printf("download_ratio: %.3f\n", downloadRatio());
    std::printf("hash_ratio: %.3f\n", hashRatio());
    std::printf("tree_walk_ratio: %.3f\n", treeWalkRatio());
    return 0;
}
