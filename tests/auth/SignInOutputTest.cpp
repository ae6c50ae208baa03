/*
 * Signs a demo account in through the app model under two sets of logging rules, and checks which
 * "[Electric] " lines reach the captured output. The rows are seeded, and the recording remote log
 * and the rules installed, before the test body runs. The body then drives the sign-in, the
 * reopening of streams, one live change and a detail sync, and waits until each has shown its
 * effect before it starts the next. Output and recorded entries are read after the last wait, so
 * the counts cover the whole sequence.
 */
#include "support/AppModelFixture.h"

#include "support/SplitRemoteLog.h"
#include "support/OutputCapture.h"
#include "devserver/ShapeLog.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>
#include <QUrlQuery>

#include <mutex>

namespace keldra::test {
namespace {

// The remote log's entries as "category|message", without the fields a sync entry carries.
class RecordingRemoteLog final : public test::SplitRemoteLog {
public:
    void logged(Level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        record(category, message);
    }
    // Sync entries carry their fields apart from the message.
    void fielded(Level, const QString& message, const QString& category, const QMap<QString, QString>&) override
    {
        record(category, message);
    }
    // Events are dropped, so that entries() holds log lines alone.
    void evented(const QString&, const QString&) override {}

    // Returns a copy made under the lock, so a test can search it while other threads go on
    // logging.
    QStringList entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    // Takes the lock itself, so a caller must not already hold mutex_, which is not recursive.
    void record(const QString& category, const QString& message)
    {
        std::lock_guard lock(mutex_);
        entries_.append(category + u'|' + message);
    }

    // Mutable because the const entries() has to lock it too.
    mutable std::mutex mutex_;
    QStringList entries_;
};

// One parameter set: the suffix of the test name, the Qt filter rules to install, and whether the
// debug lines are expected under them.
struct OutputCase {
    const char* name;
    const char* rules;
    bool chatterShown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

// A first sign-in syncs the demo account's lists (200 memories among them) and keeps eight live
// streams open; short live holds (still long enough not to count as streams that end at once) let
// each stream end and reopen while the test watches.
class SignInOutputTest : public AppModelFixture, public ::testing::WithParamInterface<OutputCase> {
protected:
    // Set in the constructor, so that the hold is in place before SetUp runs.
    SignInOutputTest() { shapes.liveHold = std::chrono::milliseconds(2500); }

    void SetUp() override
    {
        AppModelFixture::SetUp();
        // The rows have to be there before the sign-in, or the first sync would find no lists to
        // write.
        server->seedDemoShapes("demo-user");
        RemoteLog::install(remote);
        QLoggingCategory::setFilterRules(QString::fromLatin1(GetParam().rules));
    }

    void TearDown() override
    {
        // Filter rules hold for the whole process, so they are reset here; otherwise the debug
        // lines of one case would carry over into the next test.
        QLoggingCategory::setFilterRules(QString());
        RemoteLog::install(nullptr);
        AppModelFixture::TearDown();
    }

    // Every list shape has opened its live stream twice: its first sync is written and one stream
    // has ended.
    bool everyListShapeReopened() const
    {
        // Counts the live requests per table. A request with a where parameter is left out, so a
        // filtered stream cannot stand in for a list. Eight tables with two requests each pass; if
        // one of them has a single request, the wait goes on.
        std::map<QString, int> streams;
        for (const auto& request : server->requests("GET", "/api/electric/shape")) {
            const QUrlQuery query(QString::fromStdString(request.query));
            if (query.queryItemValue(QStringLiteral("live_sse")) == u"true" && !query.hasQueryItem(QStringLiteral("where")))
                ++streams[query.queryItemValue(QStringLiteral("table"))];
        }
        return streams.size() == 8
            && std::all_of(streams.begin(), streams.end(), [](const auto& entry) { return entry.second >= 2; });
    }

    std::optional<QString> threadSubject(const QString& id) const
    {
        // Reads through the manager's own database queue. A row that is not there yet gives
        // nullopt, which compares unequal to any text, so the caller can simply poll.
        return model->deps()->shapeSyncManager()->database()->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement select(db, "SELECT subject FROM thread WHERE id = ?");
            // SQLite counts parameters from 1 but result columns from 0.
            select.bind(1, id.toStdString());
            return select.executeStep() ? std::optional(QString::fromStdString(select.getColumn(0).getString()))
                                        : std::nullopt;
        });
    }

    devserver::ShapeLog& log() const { return server->shapeLog(); }

    // Counts lines, not occurrences: a line holding the text twice counts once.
    static int countContaining(const QStringList& lines, const QString& text)
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); }));
    }

    std::shared_ptr<RecordingRemoteLog> remote = std::make_shared<RecordingRemoteLog>();
};

// Sign-in, the first sync, idle streams, one change while live and a detail sync: what shows
// depends on the rules; what the remote log receives does not.
TEST_P(SignInOutputTest, PerRowAndPerStreamLinesAreDebugAndTheRemoteLogGetsItsEntries)
{
    runTask(model->start());
    // Starts after the model's start and before the sign-in, so it covers the whole first sync.
    OutputCapture output;
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    // The long limit leaves room for the first sync and a full 2.5 second hold, after which the
    // streams reopen.
    ASSERT_TRUE(waitUntil([&] { return everyListShapeReopened(); }, std::chrono::seconds(60)));
    // Sent only once the streams are live, so the row arrives over the thread stream as a single
    // operation; the "applying 1 ops" line below counts on that.
    log().upsert("demo-user", "Thread", {{"id", "thr-seed-0001"}, {"subject", "Changed while live"}});
    ASSERT_TRUE(waitUntil([&] { return threadSubject(QStringLiteral("thr-seed-0001")) == u"Changed while live"; }));
    bool caughtUp = false;
    model->deps()->shapeSyncManager()->startDetailSync(QStringLiteral("asset"), QStringLiteral("asset-seed-0000"),
                                                       QStringLiteral("id"), [&] { caughtUp = true; });
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));

    const QStringList lines = output.linesStartingWith(QStringLiteral("[Electric] "));
    if (GetParam().chatterShown) {
        // One line for each of the 200 seeded memories.
        EXPECT_EQ(countContaining(lines, QStringLiteral(" transcript UPSERT ")), 200);
        for (const char* shape : {"transcript", "task", "conversation", "message", "asset", "thread", "workspace",
                                  "stored_calendar_event"}) {
            SCOPED_TRACE(shape);
            const QString key = QStringLiteral("[Electric] %1 SSE stream ").arg(QLatin1String(shape));
            // A lower bound, since streams go on ending and reopening during the later steps. Two
            // openings imply one end, hence the 1 below.
            EXPECT_GE(countContaining(lines, key + QStringLiteral("opened")), 2);
            EXPECT_GE(countContaining(lines, key + QStringLiteral("ended")), 1);
        }
        EXPECT_EQ(countContaining(lines, QStringLiteral("[Electric] thread SSE up-to-date: applying 1 ops (")), 1);
    } else {
        // A failure shows the first five lines at most, not the whole sync.
        EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.mid(0, 5).join(u'\n'));
    }
    // Checked outside the branch, because both rule sets must give the same remote entries.
    const QStringList entries = remote->entries();
    EXPECT_TRUE(entries.contains(QStringLiteral("Sync|Detail sync started"))) << qPrintable(entries.join(u'\n'));
    EXPECT_TRUE(entries.contains(QStringLiteral("Sync|Detail sync snapshot applied"))) << qPrintable(entries.join(u'\n'));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, SignInOutputTest,
                         ::testing::Values(OutputCase{"DefaultRules", "", false},
                                           OutputCase{"SyncDebugOn", "keldra.sync.debug=true", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace keldra::test
