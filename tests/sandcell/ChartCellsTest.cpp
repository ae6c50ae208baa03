/*
 * Checks how chart cells and Vega-Lite outputs of code cells are rendered in the guest. Each
 * fixture test first installs a small Python renderer that echoes its argument and the content of
 * its files, so the assertions can see what the guest was really given. For a chart cell the
 * runner finds which referenced results the guest lacks, asks the api for their addresses,
 * downloads them into the results folder, renders and removes them. Code cells run as usual, and
 * their outputs get a rendering afterwards if the state says the guest can make one.
 */
#include "CellRunnerFixture.h"
#include "FileServer.h"
#include "support/RunTask.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;

namespace {

// A renderer in the guest that shows what it was given: its argument and the bytes of each fetched
// result file. A "broken" definition fails.
const char* const chartRenderer = R"(import json
from IPython.display import display
_k = __import__('keldra')
def _render(argument):
    a = json.loads(argument)
    if a['spec'] == 'broken':
        raise ValueError('no chart')
    files = {ref: open(path).read() for ref, path in a.get('parquet', {}).items()}
    display({'application/vnd.keldra.chart-render+json': {'argument': a, 'files': files}, 'text/plain': 'chart'}, raw=True)
_k._render_chart = _render
_k._datasets['loaded'] = {'columns': [], 'rows': []}
)";

// Outlives the fixture's network manager, whose open connections it would otherwise wait out.
struct ChartResultServer {
    FileServer server;
};

// The order of the bases matters: they are destroyed in reverse, so ChartResultServer must stand
// before CellRunnerFixture for the server to go last. As a member of this class it would be
// destroyed before the fixture.
class ChartCellsTest : public ::testing::Test, protected ChartResultServer, protected CellRunnerFixture {
protected:
    GuestBridge bridge;
    std::vector<QString> asked;

    void SetUp() override
    {
        connectKernel(bridge);
        makeRunner();
        // The renderer is sent through the channel and not run as a cell, so it leaves no report
        // in the api and executionSeq at 0, which the tests below rely on.
        runTask(channel->execute(QString::fromUtf8(chartRenderer), true), cellTaskLimit);
    }

    // Gives a null value both when the row has no data and when its data has no rendering, so
    // comparing with JSONValue() means "not rendered".
    static JSONValue rendered(const JSONValue& row)
    {
        const JSONValue* data = row[QStringLiteral("data")];
        const JSONValue* chart = data ? (*data)[ExecutionOutputs::chartRenderMIME] : nullptr;
        return chart ? *chart : JSONValue();
    }
};

RunClaim::Entry chartEntry(QString definition, std::vector<QString> refs)
{
    RunClaim::Entry entry = cellEntry(5, "chart", std::move(definition));
    entry.revision = 7;
    entry.refs = std::move(refs);
    return entry;
}

} // namespace

TEST(ChartMarkers, OnlyTheLastMarkerLineCounts)
{
    // Unset refs mean that no usable answer was printed, while an empty list means that nothing is
    // missing. An unreadable last marker is not replaced by an earlier good one, a list with a
    // number in it is refused whole, and a marker counts only at the start of its line.
    const struct {
        const char* printed;
        std::optional<std::vector<QString>> refs;
    } cases[] = {
        {"", std::nullopt},
        {"KELDRA_MISSING [\"#a\"]\n", std::vector<QString>{"#a"}},
        {"KELDRA_MISSING [\"#a\"]\nnoise\nKELDRA_MISSING []\n", std::vector<QString>{}},
        {"KELDRA_MISSING [\"#a\"]\nKELDRA_MISSING nope\n", std::nullopt},
        {"KELDRA_MISSING [1]\n", std::nullopt},
        {"say KELDRA_MISSING [\"#a\"]\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartCells::missingIn(QString::fromUtf8(c.printed)), c.refs) << c.printed;
}

TEST_F(ChartCellsTest, RendersAChartCellWithTheMissingResultsFetched)
{
    server.put("sales", "SALES-PARQUET");
    server.put("gone", "not found", 404);
    // The four outcomes are a file, an answer with status 404, an address on another host and no
    // address. The last two add no file, and the chart is rendered all the same.
    api->resultAddress = [this](QString ref) -> std::optional<QUrl> {
        asked.push_back(ref);
        if (ref == u"#sales")
            return server.url("sales");
        if (ref == u"#gone")
            return server.url("gone");
        if (ref == u"#far")
            return QUrl(QStringLiteral("http://example.com/sales"));
        return std::nullopt;
    };
    data = {{QStringLiteral("d1"), std::nullopt, QStringLiteral("a\n1\n"), QStringLiteral("d.csv")}};
    const QString definition = QStringLiteral(R"({"mark":"bar"})");
    EXPECT_EQ(run(chartEntry(definition, {"#sales", "#loaded@2", "plain", "#gone", "#far", "#none"})), KernelChannel::Status::ok);

    // "#loaded@2" is not asked for because the renderer's setup registered a dataset named
    // "loaded", and "plain" is not because it has no leading "#". The others keep their order.
    EXPECT_EQ(asked, (std::vector<QString>{"#sales", "#gone", "#far", "#none"}));
    ASSERT_EQ(api->statuses(), (std::vector<QString>{"running", "ok"}));
    const ExecutionReport& report = lastReport();
    // A chart takes no execution number: the report has none and the session's counter does not
    // move.
    EXPECT_EQ(report.executionSeq, std::nullopt);
    EXPECT_EQ(report.results, std::vector<QByteArray>{});
    EXPECT_EQ(state->executionSeq, 0);
    const JSONValue chart = rendered(firstOutput(report));
    const JSONValue& argument = *chart[QStringLiteral("argument")];
    // The definition arrives as the text that was written in the cell, not as a parsed object.
    EXPECT_EQ(*argument[QStringLiteral("spec")], JSONValue(definition));
    EXPECT_EQ(*argument[QStringLiteral("width")], JSONValue(640));
    EXPECT_EQ(*argument[QStringLiteral("extra")], JSONValue(JSONValue::Object{{"revision", 7}}));
    // The data item was given without a format but reaches the renderer as "csv".
    EXPECT_EQ(*argument[QStringLiteral("data")],
              JSONValue(JSONValue::Array{JSONValue::Object{{"id", "d1"}, {"format", "csv"}, {"body", "a\n1\n"}}}));
    const JSONValue::Object& parquet = *argument[QStringLiteral("parquet")]->object();
    // The status of a result's answer is not looked at: its body is passed on as the table.
    ASSERT_EQ(parquet.size(), 2u);
    EXPECT_TRUE(parquet.contains(QStringLiteral("#gone")));
    const QString path = *parquet.at(QStringLiteral("#sales")).string();
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(results) + QStringLiteral("/chart-[0-9A-F-]{36}\\.parquet"))
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    // The renderer read these texts from disk, so the files existed while it ran. The empty folder
    // checked next shows that they are removed afterwards.
    EXPECT_EQ(*chart[QStringLiteral("files")], JSONValue(JSONValue::Object{{"#gone", "not found"}, {"#sales", "SALES-PARQUET"}}));
    EXPECT_TRUE(QDir(results).entryList(QDir::Files).isEmpty());
}

TEST_F(ChartCellsTest, AChartThatFailsIsReportedWithoutFailingTheRun)
{
    // The failure shows only in the cell's report. The returned status stays ok, so a caller that
    // stops at a failed cell goes on.
    EXPECT_EQ(run(chartEntry(QStringLiteral("broken"), {})), KernelChannel::Status::ok);
    EXPECT_EQ(lastReport().status, QStringLiteral("error"));
    EXPECT_EQ(*firstOutput(lastReport())[QStringLiteral("ename")], JSONValue("ValueError"));
}

TEST_F(ChartCellsTest, RendersTheVegaLiteOutputsOfCodeCellsWhenTheGuestCan)
{
    // The three displays cover an output to be rendered, one that already has a rendering and one
    // whose specification makes the renderer fail.
    const QString code = QStringLiteral(R"(from IPython.display import display
display({'application/vnd.vegalite.v5+json': {'mark': 'line'}, 'text/plain': 'vl'}, raw=True)
display({'application/vnd.vegalite.v4+json': {'mark': 'x'}, 'application/vnd.keldra.chart-render+json': {'kept': 1}}, raw=True)
display({'application/vnd.vegalite.v5+json': 'broken'}, raw=True)
)");
    EXPECT_EQ(run(cellEntry(1, "python", code)), KernelChannel::Status::ok);
    // Until rendersCharts is set the output is left without a rendering, even though this guest
    // has a renderer.
    EXPECT_EQ(rendered(firstOutput(lastReport())), JSONValue());

    state->rendersCharts = true;
    EXPECT_EQ(run(cellEntry(2, "python", code)), KernelChannel::Status::ok);
    const std::vector<QByteArray>& rows = *lastReport().outputs;
    ASSERT_EQ(rows.size(), 3u);
    const JSONValue first = JSONValue::parse(rows[0]);
    // Here the specification is passed as an object and the argument holds only it and the width.
    // The rendering is added to the bundle, whose own text "vl" is not replaced by the renderer's
    // "chart".
    EXPECT_EQ(rendered(first), JSONValue(JSONValue::Object{
                                   {"argument", JSONValue::Object{{"spec", JSONValue::Object{{"mark", "line"}}}, {"width", 640}}},
                                   {"files", JSONValue::Object{}}}));
    EXPECT_EQ(*(*first[QStringLiteral("data")])[QStringLiteral("text/plain")], JSONValue("vl"));
    EXPECT_EQ(rendered(JSONValue::parse(rows[1])), JSONValue(JSONValue::Object{{"kept", 1}}));
    // A failed rendering leaves its row in place without a chart, and the cell still ends ok.
    EXPECT_EQ(rendered(JSONValue::parse(rows[2])), JSONValue());
}
