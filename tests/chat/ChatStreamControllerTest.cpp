/*
 * Follows chat answers through a real message table: each test writes processing status, progress
 * and response text into a row, and ChatStreamController reports what it sees through callbacks
 * that the fixture logs. Database changes arrive asynchronously, so the tests wait for a state
 * before checking it. Showing buffered text depends on a flush timer, which is replaced by one the
 * test ticks by hand. This makes it possible to tell text that was received from text that was
 * shown. The last test checks the label functions for tools and Codex stages on their own, without
 * a database.
 */
#include "chat/ChatStreamController.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "sync/ProcessingStatusObserver.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace keldra::test {
namespace {

// Flush timers that tick only when the test says so.
class ManualStreamTicks : public StreamTickSource {
public:
    // Its lifetime is what the source tracks: startTimer registers it and the destructor removes
    // it, so dropping the timer is the way to stop it. It keeps a reference to its source, which
    // therefore has to outlive it.
    struct Timer : StreamTimer {
        Timer(ManualStreamTicks& owner, std::function<void()> tick) : owner(owner), tick(std::move(tick)) {}
        ~Timer() override { owner.live.erase(this); }
        ManualStreamTicks& owner;
        std::function<void()> tick;
    };

    // The caller owns the timer, and the source keeps only a plain pointer. The interval is
    // recorded for checking and never waited for.
    std::unique_ptr<StreamTimer> startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        intervals.push_back(interval);
        auto timer = std::make_unique<Timer>(*this, std::move(tick));
        live.insert(timer.get());
        return timer;
    }

    void tick()
    {
        // Works on a copy because a tick may destroy timers, and erasing from the set during the
        // loop would break the iteration. The lookup before each call skips a timer that an
        // earlier tick in the same round has destroyed.
        const std::set<Timer*> ticking = live;
        for (Timer* timer : ticking)
            if (live.count(timer))
                timer->tick();
    }

    // Holds the timers that exist right now; empty means the controller has let go of its timer.
    std::set<Timer*> live;
    std::vector<std::chrono::milliseconds> intervals;
};

// Records text, tool, final and error callbacks as lines in one log, so a test can check their
// order across kinds. Progress is kept apart as values, because it is compared by its fields.
class ChatStreamControllerTest : public ::testing::Test {
protected:
    ChatStreamControllerTest()
    {
        // Rows of an earlier test in the same process would be followed as they stand.
        database->dbQueue()->write([](SQLite::Database& db) { db.exec("DELETE FROM message"); });
        controller.onStreamContent = [this](const QString& text) { log << "content " + text; };
        // Reads isStreaming inside the callback, so the log shows whether streaming had already
        // ended when the final text was delivered.
        controller.onFinalize = [this](const QString& text) {
            log << QStringLiteral("final %1, streaming %2").arg(text).arg(controller.isStreaming());
        };
        controller.onError = [this](const QString& text) { log << "error " + text; };
        controller.onToolName = [this](const std::optional<QString>& name) { log << "tool " + name.value_or("none"); };
        controller.onProgress = [this](const std::optional<WorkflowProgressData>& progress) {
            progressSeen.push_back(progress);
        };
    }

    ~ChatStreamControllerTest() override
    {
        // Stops following before the queue is closed, so the controller is not left observing a
        // closed database.
        controller.stop();
        database->dbQueue()->close();
    }

    // Writes the row's processing columns as shape sync does; null leaves a column null.
    void writeRow(const char* id, const char* status, const char* progress, const char* data)
    {
        // The first write inserts the row and later ones update only the three processing columns,
        // so the controller sees one row changing over time.
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement upsert(db, R"(INSERT INTO message (id, type, sender, date, createdAt, updatedAt,
                                              processingStatus, progress, data)
                                            VALUES (?, 'agentResponse', 'assistant', 'd', 'c', 'u', ?, ?, ?)
                                            ON CONFLICT (id) DO UPDATE SET processingStatus = excluded.processingStatus,
                                              progress = excluded.progress, data = excluded.data)");
            upsert.bind(1, id);
            const char* values[] = {status, progress, data};
            // Parameters count from 1 and the id takes the first, so status, progress and data go
            // to 2, 3 and 4. Binding without a value stores null.
            for (int index = 0; index < 3; ++index) {
                if (values[index])
                    upsert.bind(index + 2, values[index]);
                else
                    upsert.bind(index + 2);
            }
            upsert.exec();
        });
    }

    // Waits until the controller holds this text, shown and buffered together.
    bool received(const QString& text)
    {
        // Joins both parts so that the wait works whether or not a tick has moved the text from
        // the buffer to the shown content.
        return waitUntil([&] { return controller.streamingContent() + controller.tokenBuffer() == text; });
    }

    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(QStringLiteral("chat-stream"));
    // Must be declared before the controller. Members are destroyed in reverse order, and the
    // controller's timer still removes itself from this source when it goes.
    ManualStreamTicks ticks;
    ChatStreamController controller{ticks};
    QStringList log;
    std::vector<std::optional<WorkflowProgressData>> progressSeen;
};

// Growth waits for the next tick and shows as one whole-text call; a rewrite of earlier text shows at
// once; an unchanged text shows nothing; "done" flushes the rest before the final call.
TEST_F(ChatStreamControllerTest, AnswerGrowsAtTicksAndFinishesOnce)
{
    // Starts before the row exists. One timer is created right away, and the tool name is reset so
    // that nothing from a previous answer stays visible.
    controller.start(QStringLiteral("a1"), database);
    EXPECT_TRUE(controller.isStreaming());
    EXPECT_EQ(ticks.intervals, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(67)});
    EXPECT_EQ(log, QStringList{"tool none"});

    // The row shows up only after the start.
    writeRow("a1", "processing", nullptr, R"({"response":"Hel"})");
    ASSERT_TRUE(received("Hel"));
    writeRow("a1", "processing", nullptr, R"({"response":"Hello, wor"})");
    writeRow("a1", "processing", nullptr, R"({"response":"Hello, world","type":"agentResponse"})");
    ASSERT_TRUE(received("Hello, world"));
    // Each write only extended the text, from "Hel" to "Hello, world", so without a tick it is all
    // still in the buffer.
    EXPECT_EQ(controller.streamingContent(), QString());
    ASSERT_FALSE(progressSeen.empty());
    // A null progress column on a row in progress gives an empty progress value. The absent value
    // is kept for the end of the answer.
    EXPECT_EQ(progressSeen.back(), WorkflowProgressData{});
    // The first tick shows the whole text in one call, and the second finds nothing new and stays
    // silent.
    ticks.tick();
    ticks.tick();
    EXPECT_EQ(log, (QStringList{"tool none", "content Hello, world"}));

    log.clear();
    // The tool name is the same in all three writes and is reported once. "Hi there" does not
    // continue "Hello, world", so it replaces the text at once, without a tick.
    writeRow("a1", "processing", R"({"toolName":"getThreads","pct":10})", R"({"response":"Hello, world"})");
    writeRow("a1", "processing", R"({"toolName":"getThreads","pct":20})", R"({"response":"Hello, world"})");
    writeRow("a1", "processing", R"({"toolName":"getThreads","pct":30})", R"({"response":"Hi there"})");
    ASSERT_TRUE(received("Hi there"));
    EXPECT_EQ(controller.activeToolName(), QStringLiteral("getThreads"));
    // Progress without a tool name clears the tool. The next write has unreadable data, which must
    // leave the text as it is, so the test waits for the percentage instead.
    writeRow("a1", "processing", R"({"pct":40})", R"({"response":"Hi there"})");
    writeRow("a1", "processing", R"({"pct":50})", "not json");
    ASSERT_TRUE(waitUntil([&] { return progressSeen.back() && progressSeen.back()->pct == 50; }));
    EXPECT_EQ(log, (QStringList{"tool getThreads", "content Hi there", "tool none"}));

    // A row that is dropped and written again is followed on.
    database->dbQueue()->write([](SQLite::Database& db) { db.exec("DELETE FROM message WHERE id = 'a1'"); });
    log.clear();
    writeRow("a1", "done", R"({"pct":100})", R"({"response":"Hi there, all"})");
    // No tick happens here: the end of the answer flushes ", all" itself. The order matters, with
    // the full text shown first, then the tool cleared, then the final call.
    ASSERT_TRUE(waitUntil([&] { return !controller.isStreaming(); }));
    EXPECT_EQ(log, (QStringList{"content Hi there, all", "tool none", "final Hi there, all, streaming 0"}));
    EXPECT_EQ(progressSeen.back(), std::nullopt);
    EXPECT_FALSE(controller.hasFlushTimer());
    EXPECT_TRUE(ticks.live.empty());

    // The answer is over: later rewrites of the row are not followed.
    writeRow("a1", "failed", R"({"error":"late"})", R"({"response":"Other"})");
    writeRow("a2", "done", nullptr, nullptr);
    // The observer still exists after a finished answer but tracks no rows, which is why the two
    // late writes leave the log at its three lines.
    auto* observer = controller.messageObserver();
    ASSERT_NE(observer, nullptr);
    EXPECT_TRUE(observer->trackedStates().empty());
    EXPECT_EQ(log.size(), 3);
}

TEST_F(ChatStreamControllerTest, FailureReportsTheBackendsErrorOnce)
{
    // An error text is passed on as it is, even when empty. Only missing progress or an error that
    // is not a string falls back to "Chat failed".
    const struct {
        const char* progress;
        const char* error;
    } cases[] = {
        {R"({"error":"Model overloaded","toolName":"getTasks"})", "error Model overloaded"},
        {R"({"error":""})", "error "},
        {nullptr, "error Chat failed"},
        {R"({"error":7})", "error Chat failed"},
    };
    int row = 0;
    for (const auto& c : cases) {
        // Each case gets its own row, from f1 to f4, so a row that already failed is not picked up
        // again.
        const QByteArray id = QByteArray("f") + QByteArray::number(++row);
        log.clear();
        writeRow(id.constData(), "processing", nullptr, R"({"response":"Partial"})");
        controller.start(QString::fromLatin1(id), database);
        ASSERT_TRUE(received("Partial")) << c.error;
        // The partial answer was only buffered, as the test never ticks. A failure must still show
        // it once, and must not report it as final.
        writeRow(id.constData(), "failed", c.progress, R"({"response":"Partial"})");
        ASSERT_TRUE(waitUntil([&] { return !controller.isStreaming(); })) << c.error;
        EXPECT_EQ(log.filter("error"), QStringList{c.error});
        EXPECT_EQ(log.filter("final"), QStringList());
        EXPECT_EQ(log.filter("content"), QStringList{"content Partial"}) << c.error;
        EXPECT_EQ(controller.activeToolName(), std::nullopt);
    }
}

// A character that a later rewrite completes (a letter, then its accent) is replaced whole rather
// than losing the added mark; growth after a whole character is appended as usual.
TEST_F(ChatStreamControllerTest, GrowthThatCompletesTheLastCharacterReplacesTheText)
{
    // Each pair grows by a code point that joins the one before it into a single visible
    // character. Comparing by visible characters, the longer text does not simply continue the
    // shorter one.
    const QString letter = QStringLiteral("Caf") + QStringLiteral("e");
    const QString accented = letter + QChar(0x0301);
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D");
    const QString toned = thumb + QString::fromUtf8("\xF0\x9F\x8F\xBD");
    // The middle case starts from a letter that already has its accent. The added " ok" begins a
    // new character, so it is normal growth and waits for the tick.
    const struct {
        QString first;
        QString second;
        // Whether the second text shows without waiting for a tick: a replacement does.
        bool shownAtOnce;
    } cases[] = {
        {letter, accented, true},
        {accented, accented + " ok", false},
        {"Nice " + thumb, "Nice " + toned, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        const QByteArray id = QByteArray("g") + QByteArray::number(++row);
        log.clear();
        writeRow(id.constData(), "processing", nullptr, nullptr);
        controller.start(QString::fromLatin1(id), database);
        // Puts the text into the JSON without escaping, which works because no case contains a
        // quote or a backslash. The bytes live until the end of the statement, long enough for the
        // write that reads them.
        const auto body = [](const QString& text) { return (R"({"response":")" + text + R"("})").toUtf8(); };
        writeRow(id.constData(), "processing", nullptr, body(c.first).constData());
        ASSERT_TRUE(received(c.first));
        // Shows the first text, so any content line after this belongs to the second. A
        // replacement has added its line before the next tick, and plain growth has not.
        ticks.tick();
        writeRow(id.constData(), "processing", nullptr, body(c.second).constData());
        ASSERT_TRUE(received(c.second));
        EXPECT_EQ(log.filter("content").size(), c.shownAtOnce ? 2 : 1) << c.second.toStdString();
        // After this tick both kinds end with the same log, and a replacement must not be shown
        // twice.
        ticks.tick();
        EXPECT_EQ(log.filter("content"), (QStringList{"content " + c.first, "content " + c.second}));
        EXPECT_EQ(controller.streamingContent(), c.second);
        controller.stop();
    }
}

TEST_F(ChatStreamControllerTest, StopDropsTheAnswerWithoutFinalOrError)
{
    writeRow("s1", "processing", R"({"toolName":"askCodex"})", R"({"response":"Shown"})");
    controller.start(QStringLiteral("s1"), database);
    ASSERT_TRUE(received("Shown"));
    ticks.tick();
    // Leaves " and buffered" waiting in the buffer, so the stop below has both shown and unshown
    // text to discard.
    writeRow("s1", "processing", R"({"toolName":"askCodex"})", R"({"response":"Shown and buffered"})");
    ASSERT_TRUE(received("Shown and buffered"));

    log.clear();
    // Stopping twice must be harmless. Each call clears the tool name, but neither shows the
    // buffered rest nor reports a final text or an error.
    controller.stop();
    controller.stop();
    EXPECT_EQ(log, (QStringList{"tool none", "tool none"}));
    EXPECT_FALSE(controller.isStreaming());
    EXPECT_EQ(controller.streamingContent(), QString());
    EXPECT_EQ(controller.tokenBuffer(), QString());
    // Unlike a finished answer, a stopped one gives up its observer altogether.
    EXPECT_EQ(controller.messageObserver(), nullptr);
    EXPECT_TRUE(ticks.live.empty());

    // The row finishes while nobody follows it, and the tick has no live timer to call. The single
    // final line checked at the end shows that this write was not reported on its own.
    writeRow("s1", "done", nullptr, R"({"response":"Shown and buffered, done"})");
    ticks.tick();
    // A later answer on the same row is followed afresh.
    controller.start(QStringLiteral("s1"), database);
    // The row is already done when following starts again, so the answer has to finish from the
    // state it finds, without another write.
    ASSERT_TRUE(waitUntil([&] { return !controller.isStreaming(); }));
    EXPECT_EQ(log.filter("final"), QStringList{"final Shown and buffered, done, streaming 0"});
}

TEST(ChatStreamLabelsTest, ToolAndCodexStageLabels)
{
    // The first two names have wording of their own. Others are split before each capital and put
    // in lower case, so "URLFetch" falls apart into "u r l fetch", while a capital at the start
    // adds no extra space.
    const struct {
        const char* name;
        const char* label;
    } tools[] = {
        {"getMeetingSummaries", "Looking up meetings…"},
        {"codingAgentHandoff", "Asking your coding agent…"},
        {"searchEmails", "Running search emails…"},
        {"URLFetch", "Running u r l fetch…"},
        {"GetThreads", "Running get threads…"},
        {"", "Running …"},
    };
    for (const auto& c : tools)
        EXPECT_EQ(toolStatusLabel(QString::fromUtf8(c.name)), QString::fromUtf8(c.label)) << c.name;

    // A null stage leaves the stage unset, which differs from a stage with an unknown name,
    // although neither has a label.
    const auto progress = [](const char* stage, std::optional<qint64> asked, std::optional<qint64> answered,
                             std::optional<QString> worker = std::nullopt) {
        WorkflowProgressData data;
        if (stage)
            data.stage = QString::fromUtf8(stage);
        data.asked = asked;
        data.answered = answered;
        data.workerLabel = std::move(worker);
        return std::optional<WorkflowProgressData>(data);
    };
    // Counts appear only while reading code and only when more than one question was asked: 5
    // asked and 3 answered gives "(3 of 5)", and a missing answer count reads as 0. When waiting,
    // a worker's label takes the place of "your computer", and the counts are ignored.
    const struct {
        std::optional<WorkflowProgressData> progress;
        std::optional<QString> label;
    } stages[] = {
        {std::nullopt, std::nullopt},
        {progress(nullptr, 3, 1), std::nullopt},
        {progress("reading_code", 5, 3), QStringLiteral("Codex is reading the code (3 of 5)…")},
        {progress("reading_code", 1, 1), QStringLiteral("Codex is reading the code…")},
        {progress("reading_code", 4, std::nullopt), QStringLiteral("Codex is reading the code (0 of 4)…")},
        {progress("waiting_for_computer", std::nullopt, std::nullopt), QStringLiteral("Waiting for your computer…")},
        {progress("waiting_for_computer", 2, 0, QStringLiteral("build box")), QStringLiteral("Waiting for build box…")},
        {progress("writing", 9, 9), QStringLiteral("Writing the answer…")},
        {progress("planning", 9, 9), std::nullopt},
    };
    for (const auto& c : stages)
        EXPECT_EQ(codexStageLabel(c.progress), c.label) << (c.label ? c.label->toStdString() : "none");
}

} // namespace
} // namespace keldra::test
