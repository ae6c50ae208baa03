#include "notebooks/NotebookBlocks.h"

#include "devserver/NotebookDemoSeed.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

namespace keldra {
namespace {

using namespace keldra::test;
using Item = NotebookOutputItem::Kind;

// The demo account's seeded notebooks, synced over the stand-in into a real account database.
class SeededNotebooksTest : public ::testing::Test {
protected:
    SeededNotebooksTest()
    {
        // A new fixture is made for each test in the same process; the running number keeps each
        // one on a database name of its own.
        static std::atomic<int> folders{0};
        backend.server().seedDemoShapes();
        database = std::make_shared<AppDatabase>(QStringLiteral("seeded-notebooks-%1").arg(++folders));
        // The backend owns the request builder, so the shared pointer gets a deleter that does
        // nothing. This holds because backend is declared before sync and therefore outlives it.
        sync.setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}),
                         backend.tokens);
    }
    ~SeededNotebooksTest() override
    {
        // Stopping only asks; the wait makes sure no sync is still using the database when its
        // queue closes.
        sync.stopAll();
        sync.waitForStoppedSyncs();
        database->dbQueue()->close();
    }

    NotebookSnapshot load(const char* assetId)
    {
        // May be called in the middle of a sync, when some tables are filled and others not, so a
        // single load proves nothing about the final state.
        return database->dbQueue()->read(
            [&](SQLite::Database& db) { return NotebookSnapshot::load(db, QString::fromLatin1(assetId)); });
    }

    // How many rows the seed gives each table of a notebook: each table syncs on its own.
    struct Counts {
        std::size_t cells, executions, outputs, results, sessions, files;
    };

    // The notebook once every one of its tables has caught up with the seed.
    NotebookSnapshot synced(const char* assetId, Counts counts)
    {
        sync.startNotebookSync(QString::fromLatin1(assetId));
        NotebookSnapshot snapshot;
        // The counts must match exactly, so too many rows keep it waiting as well as too few.
        // After 20 seconds it gives up and the last snapshot is returned as it is; the callers'
        // own checks then fail.
        waitUntil(
            [&] {
                snapshot = load(assetId);
                return snapshot.cells.size() == counts.cells && snapshot.executions.size() == counts.executions
                    && snapshot.outputs.size() == counts.outputs && snapshot.results.size() == counts.results
                    && snapshot.sessions.size() == counts.sessions && snapshot.files.size() == counts.files;
            },
            std::chrono::seconds(20));
        return snapshot;
    }

    // The eleven cells are the eight code cells checked in the first test, one execution each,
    // plus the heading, the file and the chart checked in the second.
    static constexpr Counts outputKinds{11, 8, 11, 1, 1, 1};

    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    ShapeSyncManager sync;
};

// Points into the vector passed in, so the blocks must stay alive and unchanged while the result
// is used. Null when no block has the id.
const DocumentBlock* seededBlock(const std::vector<DocumentBlock>& blocks, const char* id)
{
    for (const DocumentBlock& block : blocks) {
        if (block.id == QLatin1String(id))
            return &block;
    }
    return nullptr;
}

QStringList seededKindNames(const CodeCellBlock& cell)
{
    // Indexed by the position of the alternative in the output kind's variant. The names must keep
    // the variant's order: a kind added in the middle would shift the names after it, and one
    // added at the end would read past this array.
    static const char* const names[] = {"stream", "text", "markdown", "table", "chart",
                                        "rendered", "image", "error", "unsupported"};
    QStringList kinds;
    for (const NotebookOutputItem& item : cell.outputs)
        kinds.append(QString::fromLatin1(names[item.kind.value.index()]));
    return kinds;
}

TEST_F(SeededNotebooksTest, TheNotebookOfEveryOutputKindShowsEachOutput)
{
    const NotebookSnapshot snapshot = synced(devserver::outputKindsAssetId, outputKinds);
    ASSERT_EQ(snapshot.outputs.size(), 11u);
    EXPECT_EQ(snapshot.cells.size(), 11u);
    EXPECT_TRUE(snapshot.activeRuns.empty());
    // Stops the test here if the session is missing, since the next line reads the first element.
    ASSERT_EQ(snapshot.sessions.size(), 1u);
    EXPECT_TRUE(snapshot.sessions[0].ended);
    const std::vector<DocumentBlock> blocks = NotebookBlocks::blocks(snapshot);

    // The kinds add up to ten although the snapshot has eleven output rows: cell-kinds-daily ran
    // and shows no output item, so rows and items need not match one to one.
    const struct {
        const char* cellId;
        QStringList kinds;
        const char* status;
    } cells[] = {
        {"cell-kinds-report", {"stream", "stream", "stream", "text"}, "ok"},
        {"cell-kinds-summary", {"markdown"}, "ok"},
        {"cell-kinds-table", {"table"}, "ok"},
        {"cell-kinds-daily", {}, "ok"},
        {"cell-kinds-vega", {"chart"}, "ok"},
        {"cell-kinds-image", {"image"}, "ok"},
        {"cell-kinds-widget", {"unsupported"}, "ok"},
        {"cell-kinds-error", {"error"}, "error"},
    };
    for (const auto& expected : cells) {
        SCOPED_TRACE(expected.cellId);
        const DocumentBlock* block = seededBlock(blocks, expected.cellId);
        // Covers both a missing block and one of another type, as the next line dereferences the
        // result of as.
        ASSERT_TRUE(block && block->as<CodeCellBlock>());
        const CodeCellBlock& cell = *block->as<CodeCellBlock>();
        EXPECT_EQ(seededKindNames(cell), expected.kinds);
        const auto* finished = std::get_if<CodeCellBlock::RunState::Finished>(&cell.state.value);
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->status, QString::fromLatin1(expected.status));
        // Made in the session that has ended since.
        EXPECT_EQ(cell.validity, OutputValidity::previousSession);
        EXPECT_TRUE(cell.duration && *cell.duration > 0);
    }

    // The outputs within blocks, not a copy: the checks below keep references into them.
    const auto outputsOf = [&](const char* cellId) -> const std::vector<NotebookOutputItem>& {
        return seededBlock(blocks, cellId)->as<CodeCellBlock>()->outputs;
    };
    const std::vector<NotebookOutputItem> report = outputsOf("cell-kinds-report");
    EXPECT_EQ(report[0].kind.as<Item::Stream>()->text, "Loading orders.csv\nRead 300 rows.\n");
    // The stderr item stands between two other stream items, so the streams are kept apart and in
    // order and not joined into one text.
    EXPECT_EQ(report[1].kind.as<Item::Stream>()->name, "stderr");
    EXPECT_EQ(report[2].kind.as<Item::Stream>()->text, "ok orders checked\n");
    EXPECT_EQ(report[3].kind.as<Item::Text>()->text, "North 1,204.50  South 980.25  East 612.00");
    EXPECT_TRUE(outputsOf("cell-kinds-summary")[0].kind.as<Item::Markdown>()->text.startsWith("## Summary"));
    const ScientificDataset& table = outputsOf("cell-kinds-table")[0].kind.as<Item::Table>()->dataset;
    EXPECT_EQ(table.columns, (QStringList{"day", "region", "amount"}));
    // The table output keeps all 300 rows, unlike the file preview in the next test, which holds
    // 20.
    EXPECT_EQ(table.rows.size(), 300u);
    EXPECT_TRUE(std::holds_alternative<ChartModel>(outputsOf("cell-kinds-vega")[0].kind.as<Item::Chart>()->model));
    // Decoding proves that the bytes came through the sync whole: a QImage that fails to load is
    // null and has size 0 by 0.
    EXPECT_EQ(QImage::fromData(outputsOf("cell-kinds-image")[0].kind.as<Item::Image>()->bytes, "PNG").size(), QSize(64, 32));
    // An output that can't be shown keeps the list of its types, so the view can say what it was.
    EXPECT_EQ(outputsOf("cell-kinds-widget")[0].kind.as<Item::Unsupported>()->mimeTypes,
              (QStringList{"application/vnd.jupyter.widget-view+json", "text/html"}));
    const Item::Error& error = *outputsOf("cell-kinds-error")[0].kind.as<Item::Error>();
    EXPECT_EQ(error.name, "ZeroDivisionError");
    EXPECT_EQ(error.value, "float division by zero");
    EXPECT_TRUE(error.traceback.contains("----> 1 orders.amount.sum()"));
    // 0x1b is the escape character that begins terminal colour codes. They would show up as stray
    // characters in the document, so none may be left in the traceback.
    EXPECT_FALSE(error.traceback.contains(QChar(0x1b)));
}

TEST_F(SeededNotebooksTest, TheNotebookOfEveryOutputKindHasItsHeadingFileAndChart)
{
    const NotebookSnapshot snapshot = synced(devserver::outputKindsAssetId, outputKinds);
    const std::vector<DocumentBlock> blocks = NotebookBlocks::blocks(snapshot);
    ASSERT_FALSE(blocks.empty());
    EXPECT_TRUE(std::holds_alternative<DocumentBlock::Prose>(blocks[0].kind));
    EXPECT_EQ(blocks[0].source, "# Every output kind");

    const DocumentBlock* orders = seededBlock(blocks, "cell-kinds-orders");
    ASSERT_TRUE(orders && orders->as<DataBlock>());
    const DataBlock& data = *orders->as<DataBlock>();
    // The data block goes by the name orders, while the document block around it is found by its
    // cell id.
    EXPECT_EQ(data.id, "orders");
    ASSERT_TRUE(data.file && data.dataset);
    EXPECT_TRUE(data.file->available);
    EXPECT_EQ(data.file->name, "orders.csv");
    EXPECT_EQ(data.file->columns, (QStringList{"day", "region", "amount"}));
    EXPECT_EQ(data.file->rowCount, 300);
    EXPECT_TRUE(data.file->rowCountExact);
    // The file counts 300 rows and says the count is exact, but the dataset that comes with it is
    // a preview of 20. Row totals must therefore come from the file and not from the dataset's
    // size.
    EXPECT_EQ(data.dataset->rows.size(), 20u);

    // The count is that of the full result, 75 rows. The chart below draws from the 30 rows at
    // hand, and its provenance has to say so.
    EXPECT_EQ(seededBlock(blocks, "cell-kinds-daily")->as<CodeCellBlock>()->rowCount, std::optional<qint64>(75));
    const DocumentBlock* chart = seededBlock(blocks, "cell-kinds-chart");
    ASSERT_TRUE(chart && chart->as<ChartBlock>());
    EXPECT_TRUE(chart->as<ChartBlock>()->translated());
    EXPECT_FALSE(chart->as<ChartBlock>()->issue);
    EXPECT_TRUE(chart->as<ChartBlock>()->provenance->endsWith("drawn from the first 30 of 75 rows"));
    // The only session has ended, so the chart is marked as old, like the code cells' outputs.
    EXPECT_EQ(chart->as<ChartBlock>()->badge, std::optional<QString>("from a previous session"));
}

// Besides its chart, the notebook keeps a script it does not run, shown as a block of plain code.
TEST_F(SeededNotebooksTest, TheSignupsNotebookChartsItsResultFromAShortPreviewAndKeepsItsScript)
{
    // Four cells, one execution, no outputs, two results, no sessions and no files: the two
    // results hang on the single run of cell-demo-weekly.
    const NotebookSnapshot snapshot = synced(devserver::demoNotebookAssetId, {4, 1, 0, 2, 0, 0});
    ASSERT_EQ(snapshot.results.size(), 2u);
    const std::vector<DocumentBlock> blocks = NotebookBlocks::blocks(snapshot);
    const DocumentBlock* chart = seededBlock(blocks, "cell-demo-chart");
    ASSERT_TRUE(chart && chart->as<ChartBlock>());
    EXPECT_TRUE(chart->as<ChartBlock>()->translated());
    // The provenance is optional and is dereferenced next, so its absence has to stop the test.
    ASSERT_TRUE(chart->as<ChartBlock>()->provenance);
    EXPECT_TRUE(chart->as<ChartBlock>()->provenance->endsWith("drawn from the first 4 of 52 rows"))
        << chart->as<ChartBlock>()->provenance->toStdString();
    const CodeCellBlock* weekly = seededBlock(blocks, "cell-demo-weekly")->as<CodeCellBlock>();
    ASSERT_TRUE(weekly);
    // All 52 rows are counted here, though the chart above had only the first 4 to draw from.
    EXPECT_EQ(weekly->rowCount, std::optional<qint64>(52));
    ASSERT_EQ(weekly->results.size(), 2u);
    EXPECT_EQ(weekly->results[0].ref, "#weekly");

    ASSERT_TRUE(seededBlock(blocks, "cell-demo-refresh"));
    const auto* script = seededBlock(blocks, "cell-demo-refresh")->as<DocumentBlock::Code>();
    ASSERT_TRUE(script);
    EXPECT_EQ(script->language, "bash");
    // More than ten line breaks show that the script's body arrives as a whole and not as a first
    // line or an excerpt.
    EXPECT_GT(script->body.count(u'\n'), 10);
    // Compares addresses: seededBlock returns a pointer into blocks, so equality means that the
    // script is the last element.
    EXPECT_EQ(&blocks.back(), seededBlock(blocks, "cell-demo-refresh")) << "after the chart";
}

} // namespace
} // namespace keldra
