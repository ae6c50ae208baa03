/*
 * Starts a local server with demo content for each test and follows its rows into chart models,
 * result grids and chart renders. Rows are fetched through rows() by table and one column;
 * requestRun() posts a run, and executionsOf() takes the run id from the reply to find what the
 * run wrote. Execution ids then lead on to results and outputs. Runs stay queued until a test
 * switches the simulated runner on, so queueing and answering are checked apart.
 */
#include "charts/ChartModel.h"
#include "charts/ChartRender.h"
#include "charts/ResultGridModel.h"
#include "charts/ScientificCellParser.h"
#include "charts/views/ChartSVGCache.h"
#include "devserver/DevServer.h"
#include "devserver/NotebookRunRoutes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace keldra {
namespace {

using devserver::DevServer;
using nlohmann::ordered_json;

// The fixture registers this token with the server and both kinds of request send it, so all of
// them must use the same text.
constexpr const char* demoToken = "demo-token";

// The stand-in's chart and result demos and its simulated runner, read over HTTP the way sync
// reads them and decoded by the program's own readers.
class StandInChartDemoTest : public ::testing::Test {
protected:
    StandInChartDemoTest()
    {
        // The content is seeded before the server starts, and the client comes last because it
        // takes its port from the running server.
        server.seedDemoShapes();
        server.start();
        server.acceptToken(demoToken, "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    // The live rows of a notebook table (or the Asset table) whose column equals the value.
    std::vector<ordered_json> rows(const std::string& table, const std::string& column, const std::string& value)
    {
        // In the Electric shape protocol, offset -1 asks for the table from its beginning. The
        // column goes into double quotes and the value into single quotes, so neither may contain
        // a quote itself.
        const auto reply = client->Get("/api/electric/shape",
                                       {{"table", table}, {"offset", "-1"}, {"where", "\"" + column + "\" = '" + value + "'"}},
                                       {{"Authorization", std::string("Bearer ") + demoToken}});
        EXPECT_EQ(reply->status, 200) << table;
        std::vector<ordered_json> values;
        // The reply mixes row messages with control messages, which carry no value and are
        // skipped.
        for (const ordered_json& message : ordered_json::parse(reply->body))
            if (message.contains("value"))
                values.push_back(message["value"]);
        return values;
    }

    httplib::Result requestRun(const std::string& kind, const std::string& cellId)
    {
        // An empty cell id sends an empty list, not a list with an empty string in it. The refusal
        // test uses this to ask for a cell run without a cell.
        const ordered_json body{{"kind", kind}, {"cellIds", cellId.empty() ? ordered_json::array() : ordered_json::array({cellId})}};
        return client->Post("/api/private/mobile/notebooks/asset-demo-notebook/runs",
                            {{"Authorization", std::string("Bearer ") + demoToken}}, body.dump(), "application/json");
    }

    // The rows of the executions a requested run wrote.
    std::vector<ordered_json> executionsOf(const httplib::Result& reply)
    {
        // EXPECT is used because ASSERT can't be used in a function that returns a value. After a
        // refused request the lookup of the run id below still runs.
        EXPECT_EQ(reply->status, 200);
        return rows("NotebookExecution", "runId", ordered_json::parse(reply->body)["runId"].get<std::string>());
    }

    // Columns arrive as text, even counts and revisions, and get() throws if the column isn't a
    // string.
    static QString text(const ordered_json& row, const char* column) { return QString::fromStdString(row[column].get<std::string>()); }

    // Order matters: the directory is declared first, so it exists before the server uses it and
    // is removed after the server is gone.
    QTemporaryDir data;
    DevServer server{DevServer::Options{std::filesystem::path(data.path().toStdString()), 0}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(StandInChartDemoTest, TheSeededDocumentsChartsTranslateOverItsDataCell)
{
    const std::vector<ordered_json> assets = rows("Asset", "id", "asset-demo-analysis");
    ASSERT_EQ(assets.size(), 1u);
    std::map<QString, ScientificDataset> dataCells;
    std::map<QString, QString> charts;
    // Data cells are collected over the whole document before any chart is translated, because a
    // chart names its data by the id of a cell.
    for (const ScientificSegment& segment : ScientificCellParser::parse(text(assets[0], "content"))) {
        const ScientificCell* cell = segment.cell();
        if (cell && cell->kind == ScientificCellKind::data) {
            EXPECT_EQ(cell->attributes.values.at(QStringLiteral("format")), "csv");
            const std::optional<ScientificDataset> dataset = ScientificDataset::fromCsv(cell->body);
            ASSERT_TRUE(dataset);
            // emplace() keeps the first entry for a key, and cells without an id share the empty
            // key. Two cells with one id would therefore show up as a wrong count below.
            dataCells.emplace(cell->attributes.id.value_or(QString()), *dataset);
        } else if (cell && cell->kind == ScientificCellKind::chart) {
            charts.emplace(cell->attributes.id.value_or(QString()), cell->body);
        }
    }
    ASSERT_EQ(dataCells.size(), 1u);
    ASSERT_EQ(charts.size(), 3u);

    const ChartTranslation bars = ChartModel::make(charts.at("signups-by-region"), dataCells);
    ASSERT_TRUE(std::holds_alternative<ChartModel>(bars));
    EXPECT_EQ(std::get<ChartModel>(bars).units.at(0).mark.type, VLMarkType::bar);
    EXPECT_EQ(std::get<ChartModel>(bars).units.at(0).data.size(), 4u);

    // This chart names an id that none of the data cells has. Translation must give an error that
    // names the id, not a chart without data.
    const ChartTranslation missing = ChartModel::make(charts.at("retention"), dataCells);
    ASSERT_TRUE(std::holds_alternative<ChartTranslationError>(missing));
    EXPECT_EQ(std::get<ChartTranslationError>(missing).message, "No data cell has the id \"retention\".");

    const ChartTranslation line = ChartModel::make(charts.at("visits"), dataCells);
    ASSERT_TRUE(std::holds_alternative<ChartModel>(line));
    // The visits chart keeps more than 1,000 data after translation, so the demo covers a long
    // line beside the short bars.
    EXPECT_GT(std::get<ChartModel>(line).units.at(0).data.size(), 1000u);
}

TEST_F(StandInChartDemoTest, TheSeededNotebookCellHasTwoResultsWithShortPreviews)
{
    const std::vector<ordered_json> results = rows("NotebookResult", "cellId", "cell-demo-weekly");
    ASSERT_EQ(results.size(), 2u);
    for (const ordered_json& result : results) {
        // The row count comes as decimal text, and std::stoll throws if it isn't a number.
        const ResultGridModel grid = ResultGridModel::make(text(result, "ref"), text(result, "schema"), text(result, "previewRows"),
                                                           std::stoll(result["rowCount"].get<std::string>()));
        ASSERT_EQ(grid.columns.size(), 3u) << result.dump();
        EXPECT_EQ(grid.columns[0].type, "date");
        EXPECT_EQ(grid.columns[1].type, "number");
        EXPECT_EQ(grid.columns[2].type, "string");
        EXPECT_FALSE(grid.rows.empty());
        // The preview holds fewer rows than the result has, so the grid must keep the full count
        // apart from the rows it was given.
        EXPECT_LT(qint64(grid.rows.size()), grid.rowCount);
        // The next check dereferences the iterator from constFind(), which would be the end
        // iterator if the column weren't there.
        ASSERT_TRUE(grid.rows[0].contains(grid.columns[1].name));
        EXPECT_TRUE(grid.rows[0].constFind(grid.columns[1].name)->number()) << result.dump();
    }
    // A result points to its execution by id, and the seeded data must contain that execution as
    // well.
    const std::vector<ordered_json> executions = rows("NotebookExecution", "id", results[0]["executionId"].get<std::string>());
    ASSERT_EQ(executions.size(), 1u);
    EXPECT_EQ(executions[0]["status"], "ok");
}

TEST_F(StandInChartDemoTest, QueuedRunsWaitForAClaimWhileTheRunnerIsOff)
{
    const auto reply = requestRun("cell", "cell-demo-weekly");
    ASSERT_EQ(reply->status, 200) << reply->body;
    const std::string runId = ordered_json::parse(reply->body)["runId"].get<std::string>();
    // The state is checked twice, in the server's own record here and in the row that a client
    // reads below.
    EXPECT_FALSE(server.notebookRuns().run(runId)->finished);
    const std::vector<ordered_json> runs = rows("NotebookRun", "id", runId);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["status"], "queued");
    // The manifest is JSON stored as text in the row, and it records the cell's revision as a
    // number when the run is queued. The runner test expects the same revision 3 for this cell,
    // there as text.
    EXPECT_EQ(ordered_json::parse(runs[0]["manifest"].get<std::string>())[0]["revision"], 3);
    EXPECT_TRUE(executionsOf(reply).empty());

    // An unknown cell gives 404, a cell run without a cell gives 400, and the kind "compile" gives
    // 400 even though its cell exists.
    const struct {
        const char* kind;
        const char* cellId;
        int status;
    } refused[] = {{"cell", "cell-nowhere", 404}, {"cell", "", 400}, {"compile", "cell-demo-weekly", 400}};
    for (const auto& row : refused)
        EXPECT_EQ(requestRun(row.kind, row.cellId)->status, row.status) << row.kind << ' ' << row.cellId;
}

TEST_F(StandInChartDemoTest, TheSimulatedRunnerAnswersEachCellAtItsRevision)
{
    // This must come before the first request. The tests read the rows right after the reply
    // without waiting, so the simulated run has to be complete by then.
    server.simulateNotebookRuns(true);

    const auto python = requestRun("cell", "cell-demo-load");
    const std::vector<ordered_json> ran = executionsOf(python);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0]["status"], "ok");
    EXPECT_EQ(ran[0]["revision"], "1");
    // The load cell succeeds without writing a result row, unlike the weekly cell further down.
    EXPECT_TRUE(rows("NotebookResult", "executionId", ran[0]["id"].get<std::string>()).empty());
    const std::string runId = ordered_json::parse(python->body)["runId"].get<std::string>();
    EXPECT_EQ(rows("NotebookRun", "id", runId).at(0)["status"], "done");
    EXPECT_EQ(server.notebookRuns().run(runId)->status, "done");

    const std::vector<ordered_json> queried = executionsOf(requestRun("cell", "cell-demo-weekly"));
    ASSERT_EQ(queried.size(), 1u);
    // The execution carries the revision of the cell it ran: 3 for this cell and 1 for the load
    // cell.
    EXPECT_EQ(queried[0]["revision"], "3");
    const std::vector<ordered_json> results = rows("NotebookResult", "executionId", queried[0]["id"].get<std::string>());
    ASSERT_EQ(results.size(), 1u);
    const ResultGridModel grid = ResultGridModel::make(text(results[0], "ref"), text(results[0], "schema"),
                                                       text(results[0], "previewRows"), std::stoll(results[0]["rowCount"].get<std::string>()));
    // The simulated answer has two columns, while the seeded results of the same cell have three,
    // so the two can be told apart.
    EXPECT_EQ(grid.columns.size(), 2u);
    EXPECT_EQ(grid.rows.size(), 3u);

    // A render run leaves its product in NotebookOutput, not in NotebookResult, and it is found by
    // the execution id in the same way.
    const std::vector<ordered_json> rendered = executionsOf(requestRun("render", "cell-demo-chart"));
    ASSERT_EQ(rendered.size(), 1u);
    const std::vector<ordered_json> outputs = rows("NotebookOutput", "executionId", rendered[0]["id"].get<std::string>());
    ASSERT_EQ(outputs.size(), 1u);
    // The bundle is JSON stored as text, so it is parsed a second time after the row itself.
    const std::optional<ChartRender> render = ChartRender::fromBundle(ordered_json::parse(outputs[0]["data"].get<std::string>()));
    ASSERT_TRUE(render);
    EXPECT_EQ(render->revision, 1);
    // The four parts are optional and are dereferenced below, so the test must stop here if one is
    // absent.
    ASSERT_TRUE(render->lightSVG && render->darkSVG && render->png && render->hover);
    // QImage::fromData() returns a null image for bytes it can't decode, so the size also proves
    // that the PNG is readable.
    EXPECT_EQ(QImage::fromData(*render->png, "PNG").size(), QSize(96, 48));
    // Both appearances go through the SVG reader, and each must yield shapes and at least eight
    // text labels.
    for (const QString& svg : {*render->lightSVG, *render->darkSVG}) {
        const auto parsed = ChartSVGCache::parsed(svg);
        EXPECT_TRUE(parsed->shapes);
        EXPECT_GE(parsed->labels.size(), 8u);
    }
    ASSERT_EQ(render->hover->series.size(), 2u);
    EXPECT_EQ(render->hover->series[1].mark, "area");
    EXPECT_EQ(render->hover->points.size(), 8u);
    // The lookup starts from the x of the first point, and entry 1 of the result belongs to the
    // second series, the area. Its readout therefore names a low and a high value where a line
    // would have one.
    EXPECT_EQ(render->hover->readoutLine(render->hover->nearestPoints(render->hover->points[0].x)[1], std::nullopt),
              "Likely range band · week Jan 6 · low 90 · high 140");
}

} // namespace
} // namespace keldra
