// The notebook file listing over a tree of 20,000 files (one in twenty of a listed type, so the
// scan walks all of it) against a bare walk of the same tree that stats every entry; and the
// listing of a tree holding 100,000 listed files against one holding 2,000, for how well the
// entry limit ends the scan.

#include "BenchStats.h"
#include "BenchTiming.h"

#include "notebooks/NotebookFileListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace keldra;

constexpr int listingRounds = 7;

void makeListingTree(const QString& root, int files, int listedEvery)
{
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1.%2").arg(i).arg(i % listedEvery == 0 ? "csv" : "bin"));
        file.open(QIODevice::WriteOnly);
    }
}

template <class Work>
double medianSeconds(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < listingRounds; ++round) {
        const auto start = bench::SteadyClock::now();
        work();
        times.push_back(bench::secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::size_t bareWalk(const QString& root)
{
    std::size_t seen = 0;
    struct stat info {};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
        seen += ::stat(entry.path().c_str(), &info) == 0 ? 1 : 0;
    return seen;
}

double scanSeconds(const QString& root)
{
    return medianSeconds([&] { NotebookFileListing::scan(QStringLiteral("bench"), {{QStringLiteral("/work"), root}}, {}); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed"));
    makeListingTree(mixed, 20000, 20);
    const double bare = medianSeconds([&] { bareWalk(mixed); });
    std::printf("listing_scan_ratio: %.3f\n", bench::printedRatio("listing_scan", scanSeconds(mixed), "bare_walk", bare));

    const QString few = dir.filePath(QStringLiteral("few"));
    const QString many = dir.filePath(QStringLiteral("many"));
    makeListingTree(few, 2000, 1);
    makeListingTree(many, 100000, 1);
    std::printf("listing_stop_ratio: %.3f\n",
                bench::printedRatio("listing_scan_100000", scanSeconds(many), "listing_scan_2000", scanSeconds(few)));
    return 0;
}
