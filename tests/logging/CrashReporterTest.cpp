/*
 * Checks a reporter that appends timestamped lines to a log file and hands the same records to the
 * installed remote log. The fixture pins the clock and gives the reporter a path in a temporary
 * folder, so the expected file can be spelled out byte for byte. Records are carried out on a
 * worker, so the tests call waitForPending() between record() and any look at the file or at the
 * remote entries.
 */
#include "logging/CrashReporter.h"

#include "support/SplitRemoteLog.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

namespace keldra {
namespace {

// Collects what is shipped to the remote log; entries arrive on the reporter's worker.
class RecordingRemoteLog final : public test::SplitRemoteLog {
public:
    struct Entry {
        Level level;
        QString message;
        QString category;
        std::optional<QString> path;
        // Lets a test compare whole vectors of entries, which checks their order as well as their
        // fields.
        bool operator==(const Entry&) const = default;
    };

    void logged(Level level, const QString& message, const QString& category,
             const std::optional<QString>& path) override
    {
        // logged() runs on the worker while entries() is called from the test's thread, so both
        // take the mutex.
        std::lock_guard lock(mutex_);
        entries_.push_back({level, message, category, path});
    }
    void evented(const QString&, const QString&) override {}

    // Returns a copy made under the lock, so the caller can compare it while later entries still
    // arrive.
    std::vector<Entry> entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A reporter of its own over a log in a fresh folder (not yet created), at a pinned time.
class CrashReporterTest : public testing::Test {
protected:
    // The installed remote log is shared by the process; without this, one test's recorder would
    // receive the records of the next.
    void TearDown() override { RemoteLog::install(nullptr); }

    // A missing file and an empty one both give empty bytes here, so a test that must tell them
    // apart asks QFile::exists.
    QByteArray fileBytes() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QFile creates no folders, so this works before the first record only if constructing the
    // reporter has made the caches folder. A failed ASSERT leaves this helper, not the test that
    // called it.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(logPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Members are built in this order and destroyed in reverse: the path needs the folder, and the
    // reporter goes before the clock and the folder it was given.
    QTemporaryDir folder;
    const QString logPath = folder.path() + QStringLiteral("/caches/keldra_error_log.txt");
    // 2025-06-15T15:06:40Z
    test::TestClock clock{Timestamp{std::chrono::seconds(1'750'000'000)}};
    CrashReporter reporter{logPath, clock};
};

TEST_F(CrashReporterTest, AppendsOneLinePerRecord)
{
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /p -> 500"), QStringLiteral("/p"), std::nullopt);
    // 61.5 s after 15:06:40 is 15:07:41.5; the line shows 15:07:41, the fraction dropped.
    clock.advance(std::chrono::milliseconds(61'500));
    reporter.record(QStringLiteral("NETWORK"), QStringLiteral("POST /api/x"), QStringLiteral("/api/x"),
                    QStringLiteral("The request timed out."));
    reporter.waitForPending();

    const QByteArray expected = "[HTTP] 2025-06-15T15:06:40Z GET /p -> 500\n"
                                "[NETWORK] 2025-06-15T15:07:41Z POST /api/x | Error: The request timed out.\n";
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(reporter.readLog(), QString::fromUtf8(expected));
}

TEST_F(CrashReporterTest, KeepsTextAsUTF8)
{
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /café -> 404"), std::nullopt, std::nullopt);
    reporter.waitForPending();
    EXPECT_EQ(fileBytes(), QStringLiteral("[HTTP] 2025-06-15T15:06:40Z GET /café -> 404\n").toUtf8());
    EXPECT_EQ(reporter.readLog(), QStringLiteral("[HTTP] 2025-06-15T15:06:40Z GET /café -> 404\n"));
}

TEST_F(CrashReporterTest, DiscardsALogOverTheLimitBeforeTheNextRecord)
{
    writeFile(QByteArray(600 * 1024, 'x'));
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /p -> 500"), QStringLiteral("/p"), std::nullopt);
    reporter.waitForPending();
    EXPECT_EQ(fileBytes(), QByteArray("[HTTP] 2025-06-15T15:06:40Z GET /p -> 500\n"));
}

TEST_F(CrashReporterTest, ALogAtTheLimitGrowsPastItByOneRecord)
{
    // The limit itself is still allowed: a log of exactly maxLogSize keeps its bytes and gains the
    // 42-byte line. The next record finds maxLogSize + 42 and starts the file afresh.
    const QByteArray full(CrashReporter::maxLogSize, 'x');
    const QByteArray line = "[HTTP] 2025-06-15T15:06:40Z GET /p -> 500\n";
    writeFile(full);
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /p -> 500"), QStringLiteral("/p"), std::nullopt);
    reporter.waitForPending();
    EXPECT_EQ(fileBytes(), full + line);

    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /p -> 500"), QStringLiteral("/p"), std::nullopt);
    reporter.waitForPending();
    EXPECT_EQ(fileBytes(), line);
}

TEST_F(CrashReporterTest, ReadLogAnswersEmptyWhenUnreadable)
{
    EXPECT_EQ(reporter.readLog(), QStringLiteral("(empty)"));
    // Bytes that are not valid UTF-8 count as unreadable, like a missing file, whereas a file of
    // no bytes reads as an empty string.
    writeFile(QByteArray("ok\xff\xfe\n"));
    EXPECT_EQ(reporter.readLog(), QStringLiteral("(empty)"));
    writeFile(QByteArray());
    EXPECT_EQ(reporter.readLog(), QString());
}

TEST_F(CrashReporterTest, ClearLogDeletesTheFile)
{
    reporter.clearLog(); // no file yet: ignored
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /p -> 500"), QStringLiteral("/p"), std::nullopt);
    reporter.waitForPending();
    ASSERT_TRUE(QFile::exists(logPath));
    reporter.clearLog();
    EXPECT_FALSE(QFile::exists(logPath));
    EXPECT_EQ(reporter.readLog(), QStringLiteral("(empty)"));

    reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /q -> 502"), QStringLiteral("/q"), std::nullopt);
    reporter.waitForPending();
    EXPECT_EQ(fileBytes(), QByteArray("[HTTP] 2025-06-15T15:06:40Z GET /q -> 502\n"));
}

TEST_F(CrashReporterTest, ShipsEveryRecordToTheRemoteLog)
{
    const auto remote = std::make_shared<RecordingRemoteLog>();
    RemoteLog::install(remote);
    reporter.record(QStringLiteral("NETWORK"), QStringLiteral("GET /api/x"), QStringLiteral("/api/x"),
                    QStringLiteral("Could not connect to the server."));
    reporter.record(QStringLiteral("HTTP"), QStringLiteral("? ? -> 500"), std::nullopt, std::nullopt);
    reporter.waitForPending();

    using Entry = RecordingRemoteLog::Entry;
    // The tag travels as the category, and the message carries neither tag nor time, but does keep
    // the error text. A record without a path arrives without one.
    const std::vector<Entry> expected{
        {RemoteLog::Level::error, QStringLiteral("GET /api/x | Error: Could not connect to the server."),
         QStringLiteral("NETWORK"), QStringLiteral("/api/x")},
        {RemoteLog::Level::error, QStringLiteral("? ? -> 500"), QStringLiteral("HTTP"), std::nullopt},
    };
    EXPECT_EQ(remote->entries(), expected);
}

} // namespace
} // namespace keldra
