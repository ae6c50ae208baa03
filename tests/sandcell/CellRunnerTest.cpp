/*
 * Sends notebook cells through a CellRunner and checks what it reports, uploads and leaves on
 * disk. Normally a cell is announced with a "running" report, its code runs in the guest, stored
 * files are uploaded, and a last report carries the status, outputs and results. The fixture's
 * state, api and runner last for a whole test, so reports and uploads pile up from cell to cell
 * and later counts include the earlier ones. A stop request also stays in the state until the test
 * resets it. The argument tests at the top need only a runner and no connected kernel.
 */
#include "CellRunnerFixture.h"
#include "support/RunTask.h"

#include <sandcell/JSONLiteral.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;

namespace {

// Covers the values the runner computes by itself, so SetUp makes a runner without connecting a
// kernel.
class CellArgumentsTest : public ::testing::Test, protected CellRunnerFixture {
protected:
    void SetUp() override { makeRunner(); }
};

class CellRunnerTest : public ::testing::Test, protected CellRunnerFixture {
protected:
    // As a member of the derived class, the bridge is built after the fixture base and destroyed
    // before it.
    test::GuestBridge bridge;

    void SetUp() override
    {
        connectKernel(bridge);
        makeRunner();
    }
};

} // namespace

TEST_F(CellArgumentsTest, HashesAndItemsDescribeTheDataAsTheGuestReadsIt)
{
    EXPECT_EQ(CellRunner::contentHash(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de"));
    // The item's hash is not contentHash of the body alone, which the line above shows to be
    // another value for the same "abc".
    EXPECT_EQ(CellRunner::dataItem({QStringLiteral("d1"), std::nullopt, QStringLiteral("abc"), std::nullopt}),
              JSONValue(JSONValue::Object{{"id", "d1"}, {"body", "abc"}, {"hash", "f39d39bfc99287b848780d41"}}));
    // The body is "abc" again, but the id, format and source differ from the first item, and the
    // hash must then differ too. A change of anything but the body can therefore still be noticed
    // by its hash.
    const JSONValue formatted = CellRunner::dataItem({"d2", QStringLiteral("tsv"), "abc", QStringLiteral("sales.tsv")});
    EXPECT_EQ(*formatted[QStringLiteral("format")], JSONValue("tsv"));
    EXPECT_EQ(*formatted[QStringLiteral("source")], JSONValue("sales.tsv"));
    EXPECT_NE(*formatted[QStringLiteral("hash")], JSONValue("f39d39bfc99287b848780d41"));

    // The path is built from the hash and the format, not from the file's own name: "ab12" and
    // "csv" give ab12.csv below the work folder, while "sales.csv" survives only as the name. The
    // 10 and the empty optional do not appear in the item.
    state->runFiles = {{"cell-f", "file-1", "sales.csv", "csv", "ab12", 10, std::nullopt, QStringLiteral("2025-01-01")}};
    EXPECT_EQ(runner->fileItem(state->runFiles[0]),
              JSONValue(JSONValue::Object{{"id", "cell-f"},
                                          {"fileId", "file-1"},
                                          {"name", "sales.csv"},
                                          {"format", "csv"},
                                          {"sha256", "ab12"},
                                          {"path", work + QStringLiteral("/.keldra/files/ab12.csv")},
                                          {"attachedAt", "2025-01-01"}}));
}

TEST_F(CellArgumentsTest, ThePrepareArgumentIsOneLiteralOfTheCellsJSON)
{
    // The argument is encoded twice: the cell's JSON is written as text, and that text again as
    // one string literal. The inner parse removes the literal's quoting and the outer one reads
    // the object. The source holds quotes and a backslash followed by n, which must come through
    // both layers unchanged.
    const QString literal = runTask(runner->prepareArgument(cellEntry(4, "python", QStringLiteral("x = \"1\"\\n"))));
    const JSONValue argument = JSONValue::parse(JSONValue::parse(literal.toUtf8()).string()->toUtf8());
    EXPECT_EQ(argument, JSONValue(JSONValue::Object{{"cell", JSONValue::Object{{"ref", "#c4"}, {"kind", "python"}}},
                                                    {"source", "x = \"1\"\\n"},
                                                    {"data", JSONValue::Array{}},
                                                    {"files", JSONValue::Array{}}}));

    // The kind is compared with its case: "sql" is wrapped in a Python call that carries the query
    // as an escaped string, with its line break written as \n. "SQL" is not recognised as a query
    // and its source is passed through as it stands, just like "python".
    const struct {
        const char* kind;
        QString code;
    } cases[] = {
        {"sql", QStringLiteral("__import__('keldra')._run_sql(\"SELECT 'a'\\n\")")},
        {"SQL", QStringLiteral("SELECT 'a'\n")},
        {"python", QStringLiteral("SELECT 'a'\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellRunner::cellCode(cellEntry(1, c.kind, QStringLiteral("SELECT 'a'\n"))), c.code) << c.kind;
}

TEST_F(CellRunnerTest, RunsCodeAndSQLCellsOverTheirDataWithTheirReports)
{
    data = {{QStringLiteral("sales"), QStringLiteral("csv"), QStringLiteral("city,n\nOslo,2\nRome,3\n"), std::nullopt}};
    EXPECT_EQ(run(cellEntry(1, "python", QStringLiteral("print('hi')"))), KernelChannel::Status::ok);
    ASSERT_EQ(api->statuses(), (std::vector<QString>{"running", "ok"}));
    const ExecutionReport& running = api->reports[0].second;
    EXPECT_EQ(running.order, 1);
    // The first report can only say that the cell has begun, so the fields known after execution
    // must be unset rather than empty or zero.
    EXPECT_TRUE(running.startedAt && !running.executionSeq && !running.outputs && !running.results && !running.finishedAt);
    EXPECT_EQ(lastReport().executionSeq, 1);
    EXPECT_EQ(*firstOutput(lastReport())[QStringLiteral("text")], JSONValue("hi\n"));
    // A finished cell that published nothing reports an empty list, which differs from the unset
    // results of the "running" report.
    EXPECT_EQ(lastReport().results, std::vector<QByteArray>{});

    // Quotes, a backslash and a line break reach the guest's SQL unchanged.
    const QString sql = QStringLiteral("SELECT city, n * 10 AS m, 'it''s \\ \"q\"' AS t FROM sales\nORDER BY m");
    EXPECT_EQ(run(cellEntry(2, "sql", sql, QStringLiteral("totals"))), KernelChannel::Status::ok);
    ASSERT_EQ(lastReport().results->size(), 1u);
    const JSONValue result = JSONValue::parse(lastReport().results->front());
    EXPECT_EQ(*result[QStringLiteral("rowCount")], JSONValue(2));
    // The two data rows give m = 2 * 10 = 20 for Oslo and 3 * 10 = 30 for Rome, and ORDER BY fixes
    // their order. The doubled quote in the SQL comes back as one.
    EXPECT_EQ(*result[QStringLiteral("previewRows")],
              JSONValue::parse(R"([{"city":"Oslo","m":20,"t":"it's \\ \"q\""},{"city":"Rome","m":30,"t":"it's \\ \"q\""}])"));
    // Looking up an absent key gives a null pointer, so this checks that the result has no
    // storageRef at all. Nothing was stored, hence no upload either.
    EXPECT_EQ(result[QStringLiteral("storageRef")], nullptr);
    EXPECT_TRUE(api->uploads.empty());

    EXPECT_EQ(run(cellEntry(3, "SQL", QStringLiteral("print('python after all')"))), KernelChannel::Status::ok);
    EXPECT_EQ(*firstOutput(lastReport())[QStringLiteral("text")], JSONValue("python after all\n"));
    EXPECT_EQ(run(cellEntry(4, "python", QStringLiteral("1/0"))), KernelChannel::Status::error);
    EXPECT_EQ(lastReport().status, QStringLiteral("error"));
    // All four cells are counted, including the one that failed, and they share the single session
    // started for the first.
    EXPECT_EQ(lastReport().executionSeq, 4);
    EXPECT_EQ(api->started.size(), 1u);
    for (const auto& [key, report] : api->reports)
        EXPECT_EQ(key, QStringLiteral("run-1/attempt-1/session-1"));
}

TEST_F(CellRunnerTest, UploadsOnlyRegularFilesNamedPlainlyInTheResultsFolder)
{
    QFile secret(root.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("host secret");
    secret.close();
    // The link has a plain name and lies in the results folder, but points at a file outside it. A
    // check of the name alone would accept it.
    ASSERT_EQ(::symlink(QFile::encodeName(secret.fileName()).constData(), QFile::encodeName(results + "/link.parquet").constData()), 0);
    // The first arg() call fills %1 with the folder as a quoted literal that Python can read. Each
    // later arg() call fills every %2 with the file name, so one template serves both runs below.
    const QString publish = QStringLiteral(R"(from IPython.display import display
import os
def put(name):
    payload = {'ref': '#r', 'schema': {}, 'rowCount': 1, 'previewRows': [], 'stored': True}
    if name is not None:
        payload['parquet'] = name
    display({'application/vnd.keldra.result+json': payload}, raw=True)
open(os.path.join(%1, '%2'), 'w').write('PAR1')
for name in ['%2', 'link.parquet', '/', '../secret.txt', '.', None]:
    put(name)
)").arg(jsonLiteral(results));
    EXPECT_EQ(run(cellEntry(1, "python", publish.arg(QStringLiteral("good.parquet")))), KernelChannel::Status::ok);
    ASSERT_EQ(lastReport().results->size(), 6u);
    EXPECT_EQ(*JSONValue::parse(lastReport().results->at(0))[QStringLiteral("storageRef")], JSONValue("ref-1"));
    // Results keep the order in which they were displayed, so index 0 is the regular file. The
    // link, the two paths, "." and the missing name are still reported, only without a storageRef.
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(JSONValue::parse(lastReport().results->at(i))[QStringLiteral("storageRef")], nullptr) << i;
    ASSERT_EQ(api->uploads.size(), 1u);
    EXPECT_EQ(api->uploads[0].file, results + QStringLiteral("/good.parquet"));
    EXPECT_EQ(api->uploads[0].bytes, QByteArray("PAR1"));
    // Clean-up removes the uploaded file and the link itself. The link's target keeps its content,
    // and "." must not cause the results folder to be deleted.
    EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/good.parquet")));
    EXPECT_FALSE(QFileInfo(results + QStringLiteral("/link.parquet")).isSymLink());
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), QByteArray("host secret"));
    EXPECT_TRUE(QFileInfo(results).isDir());

    // An error reports no results, but what the cell stored is still uploaded and removed.
    EXPECT_EQ(run(cellEntry(2, "python", publish.arg(QStringLiteral("again.parquet")) + QStringLiteral("1/0\n"))),
              KernelChannel::Status::error);
    EXPECT_EQ(lastReport().results, std::vector<QByteArray>{});
    EXPECT_EQ(api->uploads.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/again.parquet")));
    EXPECT_TRUE(QFileInfo::exists(secret.fileName()));
}

TEST_F(CellRunnerTest, AStopAnswerOrARestartEndsTheCellsPart)
{
    const QString marker = root.filePath(QStringLiteral("ran"));
    // The answer to a report can carry a reason to stop. Given for "running", it ends the cell
    // before its code runs, without a second report and without using up an execution number.
    api->answerReport = [](const ExecutionReport& report) {
        return PostAnswer{report.status == u"running" ? std::optional<QString>(QStringLiteral("final")) : std::nullopt};
    };
    const QString touch = QStringLiteral("open(%1, 'w').close()").arg(QString::fromUtf8(JSONValue(marker).encoded()));
    EXPECT_EQ(run(cellEntry(1, "python", touch)), KernelChannel::Status::interrupted);
    EXPECT_EQ(state->stopRequested, QStringLiteral("lost"));
    EXPECT_EQ(api->statuses(), std::vector<QString>{"running"});
    EXPECT_EQ(state->executionSeq, 0);
    EXPECT_FALSE(QFile::exists(marker));

    // An interrupt that comes while the cell is readied stops it before its code runs.
    state->stopRequested.reset();
    api->answerReport = [this](const ExecutionReport& report) {
        if (report.status == u"running")
            state->stopRequested = QStringLiteral("interrupted");
        return PostAnswer{};
    };
    EXPECT_EQ(run(cellEntry(1, "python", touch)), KernelChannel::Status::interrupted);
    EXPECT_EQ(api->statuses().back(), QStringLiteral("interrupted"));
    EXPECT_FALSE(QFile::exists(marker));

    state->stopRequested.reset();
    api->answerReport = [](const ExecutionReport& report) {
        return PostAnswer{report.status == u"ok" ? std::optional<QString>(QStringLiteral("stale_attempt")) : std::nullopt};
    };
    // Here the stop reason answers the final report. The cell has already run, so its own status
    // stays ok and only the state records that the session is lost.
    EXPECT_EQ(run(cellEntry(2, "python", touch)), KernelChannel::Status::ok);
    EXPECT_EQ(state->stopRequested, QStringLiteral("lost"));
    EXPECT_TRUE(QFile::exists(marker));

    // A cell that outlasts its interrupt gets the kernel restarted: the session ends with it.
    const QString stubborn = QStringLiteral("import time\nwhile True:\n    try:\n        time.sleep(60)\n    except KeyboardInterrupt:\n        pass");
    state->stopRequested.reset();
    api->answerReport = [](const ExecutionReport&) { return PostAnswer{}; };
    // The task is held instead of awaited, so the interrupt can be sent while the cell is still
    // busy.
    auto running = runner->runEntry(cellEntry(3, "python", stubborn), cellClaim);
    // The earlier cells left 1 + 2 + 2 = 5 reports, so the sixth is this cell's "running".
    ASSERT_TRUE(keldra::test::waitUntil([&] { return api->reports.size() == 6; }));
    // The condition is never true, so this is a plain pause that gives the loop time to start
    // inside its try block.
    keldra::test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(runTask(channel->interrupt(), cellTaskLimit).kind, KernelChannel::InterruptResult::Kind::restarted);
    runTask(std::move(running), cellTaskLimit);
    EXPECT_EQ(api->reports.size(), 7u);
    ASSERT_EQ(api->ended.size(), 1u);
    EXPECT_EQ(api->ended[0], (std::pair<QString, QString>{"asset-1/session-1", "restart"}));
    EXPECT_EQ(sessionEnds, std::vector<QString>{"restart"});
    EXPECT_EQ(state->currentSessionId(), std::nullopt);
}
