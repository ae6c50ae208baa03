/*
 * Runs LocalRecordingStore against real files and a real database. The fixture sets each file's
 * write time relative to the test clock and supplies durations from a map, so the matching tests
 * need no real audio. localRecordingURL is tested through a stored row, covering both the stored
 * path and the fallback match that is written back, while matchLocalRecording gets records
 * directly to probe its limits. The last test uses the real duration loader instead of the map.
 */
#include "audio/LocalRecordingStore.h"

#include "api/models/StoredMediaFile.h"
#include "audio/AudioChunkProcessor.h"
#include "core/Timestamp.h"
#include "platform/AudioFileReader.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <map>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// A recordings folder, a database with one memory row, and durations the test decides per file.
class LocalRecordingStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    // The databases are opened by name, not by a path in `root`, so they are removed separately.
    void TearDown() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }

    QString folder() const { return root.filePath(QStringLiteral("recordings")); }

    LocalRecordingStore store() const
    {
        // Looks durations up by file name alone. A name missing from the map gives nullopt, which
        // plays a file whose duration cannot be read. The lambda captures the fixture, so the
        // store must not outlive it.
        return LocalRecordingStore(folder(), clock, [this](QString path) -> QCoro::Task<std::optional<double>> {
            const auto found = durations.find(QFileInfo(path).fileName());
            co_return found == durations.end() ? std::nullopt : std::optional(found->second);
        });
    }

    // A file written `ago` before the clock's now.
    QString makeFile(const QString& path, std::chrono::seconds ago = 3600s)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
        // The bytes must reach the file before its time is set; a later flush would replace that
        // time with the real one.
        file.flush();
        file.setFileTime(timestamp::toQDateTime(clock.now() - ago), QFileDevice::FileModificationTime);
        return QFileInfo(path).absoluteFilePath();
    }
    QString makeRecording(const QString& name, std::chrono::seconds ago = 3600s)
    {
        return makeFile(QDir(folder()).filePath(name), ago);
    }

    std::shared_ptr<AppDatabase> database(TranscriptRecord record)
    {
        // The name is the same on each call, so a test that calls this twice must close the
        // database and delete its files in between, or the second insert meets the existing row
        // m1.
        auto db = std::make_shared<AppDatabase>(QStringLiteral("local.test/store"), clock);
        db->dbQueue()->write([&](SQLite::Database& writer) { record.insert(writer); });
        return db;
    }

    static TranscriptRecord memory(std::optional<QString> file = std::nullopt, std::optional<Timestamp> date = {},
                                   double duration = 600)
    {
        return TranscriptRecord{.id = QStringLiteral("m1"), .date = date ? std::optional(timestamp::formatInternetDateTime(*date)) : std::nullopt,
                                .duration = duration, .file = std::move(file),
                                .createdAt = QStringLiteral("2020-01-01T00:00:00Z"),
                                .updatedAt = QStringLiteral("2020-01-01T00:00:00Z")};
    }

    static QString storedJSON(const QString& path)
    {
        // Both %1 markers are replaced by the one arg call, so originalPath and url name the same
        // file.
        return QStringLiteral(R"({"originalPath":"%1","url":"file://%1"})").arg(path);
    }

    // Reads the columns with plain SQL, so the checks see what is really stored, with SQL null as
    // nullopt.
    static std::pair<std::optional<QString>, bool> fileColumns(const std::shared_ptr<AppDatabase>& db)
    {
        return db->dbQueue()->read([](SQLite::Database& reader) {
            SQLite::Statement row(reader, "SELECT file, fileExists FROM transcript WHERE id = 'm1'");
            row.executeStep();
            const std::optional<QString> file = row.getColumn(0).isNull()
                                                    ? std::nullopt
                                                    : std::optional(QString::fromStdString(row.getColumn(0).getString()));
            return std::pair{file, row.getColumn(1).getInt() == 1};
        });
    }

    QTemporaryDir root;
    test::TestClock clock;
    std::map<QString, double> durations;
};

TEST_F(LocalRecordingStoreTest, StoredPathIsTakenOnlyInsideTheRecordingsFolder)
{
    QTemporaryDir elsewhere;
    const QString outside = makeFile(elsewhere.filePath(QStringLiteral("recording-B.m4a")));
    const QString secret = makeFile(elsewhere.filePath(QStringLiteral("secret.txt")));
    const QString inside = makeRecording(QStringLiteral("recording-A.m4a"));
    const QString sameName = makeRecording(QStringLiteral("recording-B.m4a"));
    // The link's name and place fit a recording, but its target lies outside the folder, so the
    // store has to judge the resolved path.
    ASSERT_TRUE(QFile::link(secret, QDir(folder()).filePath(QStringLiteral("recording-L.m4a"))));
    // A file that would match by time: never tried once a path is stored.
    durations[QStringLiteral("recording-A.m4a")] = 600;

    // An existing path counts only inside the folder; otherwise just its last component is tried
    // there. So /old/mac/recording-B.m4a is expected to give the folder's own recording-B.m4a,
    // while secret.txt has no namesake there and gives nothing.
    const struct {
        const char* name;
        QString storedPath;
        std::optional<QString> expected;
    } cases[] = {
        {"existing file of the folder", inside, inside},
        {"gone, same name in the folder", QStringLiteral("/old/mac/recording-B.m4a"), sameName},
        {"gone, no such name", QStringLiteral("/old/mac/recording-Z.m4a"), std::nullopt},
        {"a file outside the folder", secret, std::nullopt},
        {"outside, its name also in the folder", outside, sameName},
        {"the folder's parent by name", folder() + "/..", std::nullopt},
        {"a link out of the folder", QDir(folder()).filePath(QStringLiteral("recording-L.m4a")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = database(memory(storedJSON(c.storedPath), clock.now() - 3600s));
        test::OutputCapture output;
        const std::optional<QUrl> url = runTask(store().localRecordingURL(QStringLiteral("m1"), db));
        EXPECT_EQ(url ? std::optional(url->toLocalFile()) : std::nullopt, c.expected);
        EXPECT_EQ(fileColumns(db).first, storedJSON(c.storedPath)) << "the row is left alone";
        EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[LocalRecordingStore] ")).isEmpty());
        // Closed and deleted so that the next case can insert its own m1 into an empty database.
        db->dbQueue()->close();
        QDir(DatabaseLocation::databasesRoot()).removeRecursively();
    }
}

TEST_F(LocalRecordingStoreTest, NoDatabaseOrNoRowGivesNothing)
{
    // A null database is an accepted input and gives no URL.
    EXPECT_EQ(runTask(store().localRecordingURL(QStringLiteral("m1"), nullptr)), std::nullopt);
    auto db = database(memory());
    EXPECT_EQ(runTask(store().localRecordingURL(QStringLiteral("other"), db)), std::nullopt);
}

TEST_F(LocalRecordingStoreTest, MatchByTimeAndDurationIsWrittenIntoTheRow)
{
    const Timestamp start = clock.now() - 2h;
    // Last written 630 s after the start. With a duration of 600 s that is 30 s past the expected
    // end, and the file's 598 s is 2 s short, so both limits are met.
    const QString file = makeRecording(QStringLiteral("recording-A.m4a"),
                                       std::chrono::duration_cast<std::chrono::seconds>(2h - 630s));
    durations[QStringLiteral("recording-A.m4a")] = 598;
    // A file value that cannot be decoded counts as no stored path, so matching by time still
    // runs.
    auto db = database(memory(QStringLiteral("not json"), start));

    test::OutputCapture output;
    const std::optional<QUrl> url = runTask(store().localRecordingURL(QStringLiteral("m1"), db));

    ASSERT_TRUE(url);
    EXPECT_EQ(url->toLocalFile(), file);
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[LocalRecordingStore] ")),
              QStringList{QStringLiteral("[LocalRecordingStore] Matched recording-A.m4a to memory m1")});
    const auto [column, exists] = fileColumns(db);
    EXPECT_TRUE(exists);
    // Compares decoded fields, so the test does not depend on the JSON's key order or spacing.
    const auto stored = StoredMediaFile::decoded(column);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->originalPath, file);
    EXPECT_EQ(stored->url, QUrl::fromLocalFile(file).toString());
}

TEST_F(LocalRecordingStoreTest, MatchWindowAndToleranceEdges)
{
    const Timestamp start = clock.now() - 3h;
    // (seconds from the start to the file's last write, the memory's duration, the file's duration)
    const struct {
        const char* name;
        // The offset is endAfter minus duration, and both ends of its window are excluded: 480 -
        // 600 = -120 fails, 481 - 600 = -119 passes, and 1500 - 600 = 900 fails.
        double endAfter;
        double duration;
        // The tolerance grows with the memory's duration and includes its limit: at 100 s a file
        // of 105 s passes and 106 s fails; at 1000 s, 970 s passes and 969 s fails.
        double fileDuration;
        bool matched;
    } cases[] = {
        {"offset +30, 2 s short of 600", 630, 600, 598, true},
        {"offset -780", -180, 600, 600, false},
        {"offset exactly -120", 480, 600, 600, false},
        {"offset exactly 900", 1500, 600, 600, false},
        {"offset just inside -120", 481, 600, 600, true},
        {"tolerance 5 s at 100 s: 5 off", 100, 100, 105, true},
        {"tolerance 5 s at 100 s: 6 off", 100, 100, 106, false},
        {"tolerance 30 s at 1000 s: 30 off", 1000, 1000, 970, true},
        {"tolerance 30 s at 1000 s: 31 off", 1000, 1000, 969, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, so each case has exactly one candidate.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        // An endAfter of 630 gives 10800 - 630 = 10170 s ago. The cast drops fractions, so
        // endAfter should stay a whole number.
        const auto ago = std::chrono::duration_cast<std::chrono::seconds>(3h - std::chrono::duration<double>(c.endAfter));
        makeRecording(QStringLiteral("recording-A.m4a"), ago);
        durations[QStringLiteral("recording-A.m4a")] = c.fileDuration;
        const std::optional<QUrl> url = runTask(store().matchLocalRecording(memory({}, start, c.duration)));
        EXPECT_EQ(url.has_value(), c.matched);
    }
}

TEST_F(LocalRecordingStoreTest, SmallestOffsetWinsAndUnreadableDurationsAreSkipped)
{
    const Timestamp start = clock.now() - 3h;
    // Turns seconds after the start into an age before now, the form makeRecording takes.
    const auto endingAfter = [](int seconds) { return std::chrono::duration_cast<std::chrono::seconds>(3h - std::chrono::seconds(seconds)); };
    makeRecording(QStringLiteral("recording-late.m4a"), endingAfter(630));
    const QString early = makeRecording(QStringLiteral("recording-early.m4a"), endingAfter(580));
    // Its offset is 0, against +30 for late and -20 for early, so it would win if its duration
    // were readable. Without one it is passed over, and early wins with the smaller distance.
    makeRecording(QStringLiteral("recording-exact.m4a"), endingAfter(600));
    durations[QStringLiteral("recording-late.m4a")] = 600;
    durations[QStringLiteral("recording-early.m4a")] = 600;
    // recording-exact.m4a has no readable duration.
    EXPECT_EQ(runTask(store().matchLocalRecording(memory({}, start))), QUrl::fromLocalFile(early));

    // Without a usable duration or reference time nothing is looked at.
    EXPECT_EQ(runTask(store().matchLocalRecording(memory({}, start, 0))), std::nullopt);
    // The missing date is not enough on its own; createdAt is made unparsable too, so that no
    // reference time remains.
    TranscriptRecord undated = memory({}, std::nullopt);
    undated.createdAt = QStringLiteral("not a date");
    EXPECT_EQ(runTask(store().matchLocalRecording(undated)), std::nullopt);
}

TEST_F(LocalRecordingStoreTest, CandidatesFollowTheNamingAndFreshnessRules)
{
    // The rows cover the lower-case prefix and extension, the excluded .sources files and the
    // extra rules for WAV. A WAV is left out when an M4A of the same name exists, as for A, or
    // when it was written too recently: 10 s ago is refused and 31 s ago accepted.
    const struct {
        const char* name;
        std::chrono::seconds ago;
        bool candidate;
    } files[] = {
        {"recording-A.m4a", 3600s, true},
        {"recording-A.wav", 3600s, false},
        {"recording-B.wav", 10s, false},
        {"recording-C.wav", 31s, true},
        {"recording-C.sources.m4a", 3600s, false},
        {"Recording-D.m4a", 3600s, false},
        {"recording-E.M4A", 3600s, false},
        {".recording-F.m4a", 3600s, false},
        {"recording-G.caf", 3600s, false},
        {"recording-H", 3600s, false},
    };
    for (const auto& f : files)
        makeRecording(QString::fromLatin1(f.name), f.ago);

    QStringList listed;
    for (const LocalRecordingStore::Candidate& candidate : store().localRecordingCandidates()) {
        listed << candidate.url.fileName();
        // Compares with the time read back from disk, so rounding by the file system does not
        // matter.
        EXPECT_EQ(candidate.modified, timestamp::fromQDateTime(QFileInfo(candidate.url.toLocalFile()).lastModified()));
    }
    // Sorted because the order of the candidates is not being tested.
    listed.sort();
    // This list keeps the table's order and is not sorted, so rows marked as candidates must stay
    // in name order.
    QStringList expected;
    for (const auto& f : files)
        if (f.candidate)
            expected << QString::fromLatin1(f.name);
    EXPECT_EQ(listed, expected);

    // A missing folder gives an empty list. The empty duration loader is enough because listing
    // does not need durations.
    EXPECT_TRUE(LocalRecordingStore(root.filePath(QStringLiteral("missing")), clock, {}).localRecordingCandidates().empty());
}

TEST(LocalRecordingStoreMediaTest, DurationComesFromTheFileThroughFFmpeg)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording-A.wav"));
    AudioChunkProcessor processor(1, 16000, 10);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2 bytes x 16000 samples per second x 1.5 s is 48000 bytes of silence. Dividing last keeps
    // the integer arithmetic exact; 3 / 2 on its own would give 1.
    file.write(processor.wavData(QByteArray(2 * 16000 * 3 / 2, '\0')));
    // Closed first so that the whole WAV is on disk before the loader opens it.
    file.close();

    const std::optional<double> seconds = runTask(LocalRecordingStore::loadMediaDuration(path));
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 1.5, 0.01);
    // A file that does not exist gives nullopt instead of an exception.
    EXPECT_EQ(runTask(LocalRecordingStore::loadMediaDuration(dir.filePath(QStringLiteral("none.m4a")))), std::nullopt);
}

} // namespace
} // namespace keldra
