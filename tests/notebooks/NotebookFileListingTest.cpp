/*
 * Builds real files in a temporary directory, scans them and checks which come back, under which
 * sandbox path, and when the scan stops. Each root given to NotebookFileListing::scan pairs a
 * sandbox path with a host directory, and the last argument lists sandbox paths that come back as
 * missing. The tests compare paths as a set, so the order in which entries are found does not
 * matter.
 */
#include "notebooks/NotebookFileListing.h"

#include "core/JsonCoder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace keldra {
namespace {

// ASSERT_TRUE needs a void function, and a failure leaves only this helper, so the calling test
// carries on. The file closes on return, which puts its bytes on disk before a scan.
void touchListingFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A set hides duplicates as well as order, so counts are checked on entries itself.
std::set<QString> listedPaths(const NotebookFileListing& listing)
{
    std::set<QString> paths;
    for (const auto& entry : listing.entries)
        paths.insert(entry.path);
    return paths;
}

TEST(NotebookFileListingTest, ListsKnownRegularFilesUnderTheirSandboxPaths)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    touchListingFile(data + "/2024/q1.csv", "a,b\n");
    touchListingFile(data + "/Q2.CSV");
    touchListingFile(data + "/report.tar.gz");
    // From here to the alias link, nothing may be listed: no extension, an unlisted type, a hidden
    // file, a hidden directory and a symbolic link.
    touchListingFile(data + "/notes");
    touchListingFile(data + "/tool.exe");
    touchListingFile(data + "/.hidden.csv");
    touchListingFile(data + "/.cache/inner.csv");
    ASSERT_TRUE(QFile::link(data + "/Q2.CSV", data + "/alias.csv"));
    touchListingFile(dir.filePath("work/out.parquet"));
    // A root that is itself a link is followed, unlike a link found inside a root.
    ASSERT_TRUE(QFile::link(dir.filePath("work"), dir.filePath("work-link")));

    // The trailing slash on the host directory must not shift or double the slash in the sandbox
    // paths.
    const NotebookFileListing listing = NotebookFileListing::scan(
        "dev-1", {{"/data/sales", data + "/"}, {"/work", dir.filePath("work-link")}}, {"/data/gone"});
    EXPECT_EQ(listedPaths(listing), (std::set<QString>{"/data/sales/2024/q1.csv", "/data/sales/Q2.CSV",
                                                       "/data/sales/report.tar.gz", "/work/out.parquet"}));
    EXPECT_FALSE(listing.truncated);
    EXPECT_EQ(listing.missing, QStringList{"/data/gone"});
    for (const auto& entry : listing.entries) {
        if (entry.path.endsWith("q1.csv")) {
            EXPECT_EQ(entry.bytes, 4);
            EXPECT_EQ(entry.type, "csv");
            EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(entry.modifiedAt).hasMatch());
        }
        if (entry.path.endsWith(".gz")) {
            EXPECT_EQ(entry.type, "gzip");
        }
    }
    EXPECT_EQ(NotebookFileListing::scan("dev-1", {{"/data/sales", data}, {"/work", dir.filePath("work")}}, {}).entries.size(), 4);

    json::Json encoded;
    to_json(encoded, NotebookFileListing::scan("d", {}, {"/data/x"}));
    EXPECT_EQ(encoded.dump(), R"({"deviceId":"d","entries":[],"truncated":false,"missing":["/data/x"]})");
}

TEST(NotebookFileListingTest, TheLimitEndsTheWholeScan)
{
    QTemporaryDir dir;
    // 2000 files fill the limit exactly, which does not yet count as truncated.
    for (int i = 0; i < 2000; ++i)
        touchListingFile(dir.filePath("a/" + QString::number(i) + ".txt"));
    touchListingFile(dir.filePath("b/late.csv"));
    const auto exact = NotebookFileListing::scan("d", {{"/data/a", dir.filePath("a")}}, {});
    EXPECT_EQ(exact.entries.size(), 2000u);
    EXPECT_FALSE(exact.truncated);

    // The file in the second root would be number 2001, so the limit counts across roots rather
    // than starting again for each.
    const auto over = NotebookFileListing::scan("d", {{"/data/a", dir.filePath("a")}, {"/work", dir.filePath("b")}}, {});
    EXPECT_EQ(over.entries.size(), 2000u);
    EXPECT_TRUE(over.truncated);
    EXPECT_FALSE(listedPaths(over).contains("/work/late.csv"));
}

} // namespace
} // namespace keldra
