/*
 * Runs NotebookFileCache against a local file server and temporary folders, and checks what it
 * leaves on disk, what it requests and which errors it reports. A test registers bytes with
 * served(), which also returns the snapshot describing them; ensure() then drives the cache's
 * coroutine to its end, and failureOf() does the same for runs that must throw. cache() builds a
 * new object over the same folders at each call, so what one step knows of an earlier one comes
 * from disk. askedFor and the server's ranges() add up over a whole test, so late counts include
 * its earlier steps.
 */
#include "FileServer.h"
#include "support/RunTask.h"

#include <sandcell/NotebookFileCache.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace sandcell;
using keldra::test::runTask;
using CacheError = NotebookFileCache::CacheError;

namespace {

QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Links are followed, which is why the link test asks isSymLink() separately.
QByteArray readCacheFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone: after a failed open the calling test is marked as
// failed but runs on. The file closes on return, so the bytes are on disk for the next step.
void writeCacheFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Sets access and modification time to whole seconds before now, so that an age equal to a limit
// is exact. lutimes changes a link itself, not its target. Call it after the last write to the
// path, since a write renews the modification time.
void ageCacheFile(const QString& path, qint64 seconds, const QDateTime& now)
{
    const timeval times[2] = {{static_cast<time_t>(now.toSecsSinceEpoch() - seconds), 0},
                              {static_cast<time_t>(now.toSecsSinceEpoch() - seconds), 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
}

// A work folder, a private staging folder and a file server, as a run loop sets them up.
class NotebookFileCacheTest : public ::testing::Test {
protected:
    // Must stay the first member: work and staging are initialised from it, in order of
    // declaration, and it is destroyed last, taking the whole tree with it.
    QTemporaryDir root;
    QString work = root.filePath(QStringLiteral("work"));
    QString staging = root.filePath(QStringLiteral("staging"));
    // Declared before the session, so that the session's kept-alive connections close first.
    test::FileServer server;
    QNetworkAccessManager session;
    std::vector<QString> askedFor;
    // Cut to whole seconds so that it compares equal to file times read back in seconds. One fixed
    // moment also keeps ages independent of how long the steps take.
    QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

    void SetUp() override { QDir().mkpath(work); }

    NotebookFileCache cache(qint64 quota = qint64{1} << 30)
    {
        return NotebookFileCache(work, quota, &session, [this](QString fileId) -> QCoro::Task<QUrl> {
            askedFor.push_back(fileId);
            // An id that begins with "http" is handed over as the address itself, which lets a
            // test offer the cache an address outside the file server. Other ids become addresses
            // on the server.
            co_return fileId.startsWith(u"http") ? QUrl(fileId) : server.url(fileId.toStdString());
        }, staging);
    }

    // Digest and size are taken from the bytes given here. A later server.put() under the same id
    // changes the reply but not the snapshot, which is how tests set up a mismatch. For example,
    // served("f1", "a,b\n1,2\n") names the file f1.csv with a size of 8.
    FileCellSnapshot served(const char* fileId, const QByteArray& bytes, const char* format = "csv")
    {
        server.put(fileId, bytes);
        return {QStringLiteral("cell-") + QString::fromLatin1(fileId), QString::fromLatin1(fileId),
                QStringLiteral("%1.%2").arg(QString::fromLatin1(fileId), QString::fromLatin1(format)),
                QString::fromLatin1(format), digestOf(bytes), bytes.size(), std::nullopt, std::nullopt};
    }

    void ensure(const std::vector<FileCellSnapshot>& files, qint64 quota = qint64{1} << 30)
    {
        // The temporary cache lives until the full expression ends, so the coroutine has its
        // object for as long as runTask drives it.
        runTask(cache(quota).ensure(files, now));
    }

    // Errors of other types pass through to the test. If ensure() succeeds, ADD_FAILURE has
    // already failed the test, so the kind returned last is only there to return something, even
    // where the caller expects downloadFailed.
    CacheError::Kind failureOf(const std::vector<FileCellSnapshot>& files, QString* message = nullptr,
                               qint64 quota = qint64{1} << 30)
    {
        try {
            ensure(files, quota);
        } catch (const CacheError& error) {
            if (message)
                *message = error.userMessage();
            return error.kind();
        }
        ADD_FAILURE() << "ensure did not fail";
        return CacheError::Kind::downloadFailed;
    }

    QString partialOf(const FileCellSnapshot& file) const { return staging + u'/' + file.fileName() + QStringLiteral(".partial"); }
};

} // namespace

TEST_F(NotebookFileCacheTest, DownloadsOncePerDigestAndVerifies)
{
    const FileCellSnapshot first = served("f1", "a,b\n1,2\n");
    FileCellSnapshot twin = first;
    twin.format = QStringLiteral("tsv");
    // One digest in two formats is stored once, under the first snapshot's name, so the .tsv path
    // stays absent.
    ensure({first, twin});
    EXPECT_EQ(readCacheFile(cache().path(first)), "a,b\n1,2\n");
    EXPECT_FALSE(QFile::exists(cache().path(twin)));
    EXPECT_EQ(cache().path(first), work + QStringLiteral("/.keldra/files/") + first.sha256 + QStringLiteral(".csv"));
    QFileInfo info(cache().path(first));
    // The file carries the time passed to ensure(), the same clock that removeUnused() is given to
    // measure ages.
    EXPECT_EQ(info.lastModified().toSecsSinceEpoch(), now.toSecsSinceEpoch());

    // Present with the right size: used as it is, even with other bytes.
    writeCacheFile(cache().path(first), "x,y\n9,9\n");
    // Both texts are 8 bytes long, so a comparison of sizes cannot tell them apart.
    ensure({first});
    EXPECT_EQ(readCacheFile(cache().path(first)), "x,y\n9,9\n");
    EXPECT_EQ(askedFor.size(), 1u);

    // Another size: fetched again.
    writeCacheFile(cache().path(first), "short");
    // 5 bytes on disk against the 8 in the snapshot.
    ensure({first});
    EXPECT_EQ(readCacheFile(cache().path(first)), "a,b\n1,2\n");
}

TEST_F(NotebookFileCacheTest, ResumesPartialDownloadsWithARange)
{
    const QByteArray body = "0123456789abcdef";
    FileCellSnapshot file = served("f2", body);
    // An upper-case digest has to pass verification as well, although digestOf() writes lower
    // case.
    file.sha256 = file.sha256.toUpper();
    // With 6 of 16 bytes in place, the request asks for "bytes=6-" and the 10 bytes that arrive
    // complete the file. Comparing the whole list of ranges below also proves that a single
    // request was made.
    writeCacheFile(partialOf(file), body.left(6));
    ensure({file});
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=6-"});
    EXPECT_EQ(readCacheFile(cache().path(file)), body);
    EXPECT_FALSE(QFile::exists(partialOf(file)));

    // A partial longer than the file starts over; one of exactly its length needs no request.
    const FileCellSnapshot other = served("f3", "hello");
    writeCacheFile(partialOf(other), "hello world");
    ensure({other});
    // An empty entry is a request without a range: the 11 bytes on disk could not be the start of
    // a 5-byte file.
    EXPECT_EQ(server.ranges().back(), "");
    const FileCellSnapshot whole = served("f4", "ready");
    writeCacheFile(partialOf(whole), "ready");
    ensure({whole});
    // Still two requests, one for f2 and one for f3.
    EXPECT_EQ(server.ranges().size(), 2u);
    EXPECT_EQ(readCacheFile(cache().path(whole)), "ready");
}

TEST_F(NotebookFileCacheTest, ReportsDownloadsThatFail)
{
    FileCellSnapshot broken = served("bad", "right bytes");
    // Both texts have 11 bytes, so the length is right and only the digest can show the
    // difference.
    server.put("bad", "wrong bytes");
    QString message;
    EXPECT_EQ(failureOf({broken}, &message), CacheError::Kind::checksumMismatch);
    EXPECT_EQ(message, QStringLiteral("bad.csv did not download intact; run again to fetch it again."));
    // A partial of full length counts as complete and is not requested again, so keeping the wrong
    // bytes would make each later run fail in the same way.
    EXPECT_FALSE(QFile::exists(partialOf(broken)));

    const FileCellSnapshot gone = served("gone", "x");
    server.put("gone", "x", 404);
    EXPECT_EQ(failureOf({gone}, &message), CacheError::Kind::downloadFailed);
    EXPECT_EQ(message, QStringLiteral("gone.csv could not be downloaded (HTTP 404); run again when online."));

    // A 206 to a request without a range.
    const FileCellSnapshot partial = served("odd", "abc");
    server.put("odd", "abc", 206);
    EXPECT_EQ(failureOf({partial}, &message), CacheError::Kind::downloadFailed);
    EXPECT_TRUE(message.contains(QStringLiteral("HTTP 206")));

    // Only https, or http on the loopback interface.
    FileCellSnapshot plain = served("http://example.com/f", "x");
    // The status is 0 because the address is refused before there is a reply to take a status
    // from.
    EXPECT_EQ(failureOf({plain}, &message), CacheError::Kind::downloadFailed);
    EXPECT_TRUE(message.contains(QStringLiteral("HTTP 0")));
    EXPECT_TRUE(NotebookFileCache::isTransferAddress(QUrl("https://storage.example.com/f")));
    EXPECT_TRUE(NotebookFileCache::isTransferAddress(QUrl("http://[::1]:8080/f")));
    EXPECT_FALSE(NotebookFileCache::isTransferAddress(QUrl("file:///etc/passwd")));
}

TEST_F(NotebookFileCacheTest, StopsBeforeAnyDownloadWhenTheQuotaIsFull)
{
    writeCacheFile(work + QStringLiteral("/mine.bin"), QByteArray(4000, 'u'));
    const FileCellSnapshot big = served("big", QByteArray(2000, 'b'));
    QString message;
    // The user's 4000 bytes already exceed the quota of 3000, and the message gives the free space
    // as zero rather than as a negative amount. The 2000 bytes still to fetch are shown as 2 KB.
    EXPECT_EQ(failureOf({big}, &message, 3000), CacheError::Kind::quotaExceeded);
    EXPECT_EQ(message, QStringLiteral("This notebook's disk quota is full: its files need 2 KB more and Zero KB is free. "
                                      "Remove files from /work, or reset the environment, and run again."));
    EXPECT_TRUE(server.ranges().empty());

    // Nothing more to download: no quota test.
    writeCacheFile(partialOf(big), QByteArray(2000, 'b'));
    ensure({big}, 3000);
    EXPECT_TRUE(QFile::exists(cache().path(big)));
}

TEST_F(NotebookFileCacheTest, NeverFollowsLinksTheGuestPlants)
{
    QTemporaryDir host;
    const QString secret = host.filePath(QStringLiteral("secret"));
    writeCacheFile(secret, "host only");

    // A cache folder that is a link to a host folder is refused, and nothing is written there.
    QDir().mkpath(work + QStringLiteral("/.keldra"));
    ASSERT_TRUE(QFile::link(host.path(), work + QStringLiteral("/.keldra/files")));
    const FileCellSnapshot file = served("f5", "data");
    // This is a std::system_error and not a CacheError, so failureOf() would not catch it.
    EXPECT_THROW(ensure({file}), std::system_error);
    EXPECT_EQ(QDir(host.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret")});
    // Removes the link itself; the host folder and its file stay for the next step.
    QFile::remove(work + QStringLiteral("/.keldra/files"));

    // A cached name that is a link is replaced by the verified file, not written through.
    QDir().mkpath(cache().folder());
    ASSERT_TRUE(QFile::link(secret, cache().path(file)));
    ensure({file});
    EXPECT_EQ(readCacheFile(secret), "host only");
    EXPECT_EQ(readCacheFile(cache().path(file)), "data");
    EXPECT_FALSE(QFileInfo(cache().path(file)).isSymLink());

    // A row-count file that is a link is not read.
    ASSERT_TRUE(QFile::link(secret, cache().folder() + u'/' + file.sha256 + QStringLiteral(".json")));
    EXPECT_EQ(cache().exactRowCount(file), std::nullopt);
}

TEST_F(NotebookFileCacheTest, ReadsSmallRowCountFilesOnly)
{
    const FileCellSnapshot file = served("f6", "x");
    const QString counts = cache().folder() + u'/' + file.sha256 + QStringLiteral(".json");
    // 12.9 is cut to 12, while a count written as a string is not taken. The last text is valid
    // JSON with a count of 3, but its padding alone is as long as the limit, so the whole file
    // exceeds it and is left unread.
    const struct {
        QByteArray text;
        std::optional<qint64> count;
    } cases[] = {
        {R"({"rowCount": 12})", 12},
        {R"({"rowCount": 12.9})", 12},
        {R"({"rowCount": "12"})", std::nullopt},
        {R"({"rows": 12})", std::nullopt},
        {"[12]", std::nullopt},
        {"not json", std::nullopt},
        {R"({"rowCount": 3, "pad": ")" + QByteArray(NotebookFileCache::maxRowCountFileBytes, ' ') + "\"}", std::nullopt},
    };
    EXPECT_EQ(cache().exactRowCount(file), std::nullopt);
    for (const auto& c : cases) {
        writeCacheFile(counts, c.text);
        EXPECT_EQ(cache().exactRowCount(file), c.count) << c.text.left(40).constData();
    }
}

TEST_F(NotebookFileCacheTest, RemovesWhatNoCellHasNamedForAWeek)
{
    const FileCellSnapshot named = served("named", "n");
    const QString folder = cache().folder();
    const auto at = [&folder](const char* name) { return folder + u'/' + QString::fromLatin1(name); };
    // Nothing has made the cache folder yet, so this first call checks that a missing folder is no
    // error.
    cache().removeUnused({named}, now);
    writeCacheFile(at("old.csv"), "o");
    writeCacheFile(at("old.json"), "o");
    writeCacheFile(at("edge.csv"), "e");
    writeCacheFile(at("mixed.csv"), "m");
    writeCacheFile(at("mixed.csv.partial"), "m");
    QDir().mkpath(at("stale-folder.d/inner"));
    writeCacheFile(folder + u'/' + named.fileName(), "n");
    ageCacheFile(at("old.csv"), NotebookFileCache::unusedLifetime + 1, now);
    ageCacheFile(at("old.json"), NotebookFileCache::unusedLifetime + 100, now);
    // An age of exactly the lifetime is kept, while old.csv, one second older, goes. mixed.csv is
    // three lifetimes old but stays because its .partial was just written.
    ageCacheFile(at("edge.csv"), NotebookFileCache::unusedLifetime, now);
    ageCacheFile(at("mixed.csv"), NotebookFileCache::unusedLifetime * 3, now);
    // The folder is aged after its inner folder was made, since adding an entry would renew its
    // time. It must go together with its contents.
    ageCacheFile(at("stale-folder.d"), NotebookFileCache::unusedLifetime * 2, now);
    // Nine lifetimes old, yet kept, because a cell still names it.
    ageCacheFile(folder + u'/' + named.fileName(), NotebookFileCache::unusedLifetime * 9, now);

    cache().removeUnused({named}, now);
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList kept{QStringLiteral("edge.csv"), QStringLiteral("mixed.csv"), QStringLiteral("mixed.csv.partial"),
                     named.fileName()};
    left.sort();
    kept.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), kept.join(u' ').toStdString());
}
