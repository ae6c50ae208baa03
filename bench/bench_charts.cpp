// Chart translation and CSV reading against their references, measured in the same run:
// translation_ratio: a stacked bar over 100,000 rows, translated, over building its dataset from
//   the parsed records; csv_ratio: a 1 MB CSV text read into a dataset over a bare character loop
//   that cuts the same text into fields and rows; grid_ratio: 10,000 result rows through two filters
//   and a natural sort, over the same filters as plain loops and a sort by QString::compare.

#include "charts/ChartModel.h"
#include "charts/ResultGridModel.h"

#include "BenchStats.h"
#include "BenchTiming.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace keldra;
using bench::SteadyClock;
using bench::secondsSince;

// Builds made-up inputs, times each measured path and its reference within the same round, and
// reduces the timings to medians. main does the chart and CSV comparisons itself and then calls
// measureGrid, which builds its own model. Each comparison also checks its result by a count, and
// a mismatch ends the process with status 1, so the input makers and the checks have to change
// together. An odd number of rounds gives the median a true middle value.
constexpr int rounds = 7;

// Works on a copy, so the caller's timings keep their order. With seven values it returns index 3,
// the fourth smallest; the list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The region changes with each row and the product every ten rows, so 50 rows cover the 10 x 5
// pairs once: row 0 is north/alpha, row 10 north/beta, row 50 north/alpha again. Days stay within
// 10 to 27 and so are two digits wide.
json::Json records(int count)
{
    static const char* const regions[] = {"north", "south", "east", "west", "centre", "coast", "hills", "lakes", "plain", "city"};
    static const char* const products[] = {"alpha", "beta", "gamma", "delta", "omega"};
    json::Json rows = json::Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"region", regions[i % 10]}, {"product", products[(i / 10) % 5]}, {"units", (i * 37) % 101},
                        {"day", "2024-05-" + std::to_string(10 + i % 18)}});
    return rows;
}

QString csvText()
{
    QString text = QStringLiteral("name,amount,note,day\n");
    // The limit counts UTF-16 code units and is tested before a row is added, so the last row is
    // whole and the text ends in a line feed.
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("item %1,%2,\"a, quoted \"\"note\"\"\",2024-05-%3\n").arg(i).arg(i * 3.25).arg(10 + i % 18);
    return text;
}

// The reference: every character visited once, fields cut at commas and rows at line feeds.
std::size_t bareSplit(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    for (const QChar c : text) {
        // Quotes mean nothing here: the quoted note is cut at its inner comma, giving five fields
        // where a CSV reader finds four. The row count still agrees, because no quoted field in
        // csvText holds a line feed.
        if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            // The last field of a row has no comma after it and is added here. Text after the
            // final line feed would not count as a row.
            row.append(field);
            field.clear();
            rows.push_back(std::move(row));
            row = QStringList();
        } else {
            field.append(c);
        }
    }
    return rows.size();
}

// 7919 shares no factor with 10,000, so the names are the numbers 0 to 9999 once each, in
// scattered order: rows 0, 1 and 2 are items 0, 7919 and 5838. Two rows in three are in the north.
ResultGridModel gridRows(int count)
{
    json::Json rows = json::Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"name", "item " + std::to_string((i * 7919) % count)}, {"amount", (i * 37) % 1000},
                        {"region", i % 3 ? "north" : "south"}});
    return ResultGridModel::make(QStringLiteral("grid"),
                                 QStringLiteral(R"([{"name": "name"}, {"name": "amount", "type": "number"}, {"name": "region"}])"),
                                 QString::fromStdString(rows.dump()), count);
}

// The reference: the same two tests written out, then the names read once and sorted by plain
// code-unit order.
std::size_t bareGridPass(const ResultGridModel& model)
{
    // Holds positions in names, not in model.rows, so the sort below can look names up directly.
    std::vector<int> kept;
    std::vector<QString> names;
    for (int i = 0; i < static_cast<int>(model.rows.size()); ++i) {
        const ResultGridModel::Row& row = model.rows[i];
        if (row.value(QStringLiteral("region")).text().contains(QStringLiteral("north"), Qt::CaseInsensitive)
            && row.value(QStringLiteral("amount")).number().value_or(0) >= 100) {
            kept.push_back(static_cast<int>(names.size()));
            names.push_back(row.value(QStringLiteral("name")).text());
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) { return QString::compare(names[a], names[b]) < 0; });
    return kept.size();
}

void measureGrid()
{
    const ResultGridModel model = gridRows(10000);
    ResultGridModel::Filter region, amount;
    region.column = QStringLiteral("region");
    region.value = QStringLiteral("north");
    amount.column = QStringLiteral("amount");
    amount.op = ResultGridModel::Operator::greaterOrEqual;
    amount.value = QStringLiteral("100");
    const std::vector<ResultGridModel::Filter> filters{region, amount};
    const ResultGridModel::Sort sort{QStringLiteral("name"), ResultGridModel::Direction::ascending};
    std::vector<double> ours, bare;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        const std::size_t expected = bareGridPass(model);
        bare.push_back(secondsSince(start));
        start = SteadyClock::now();
        const std::size_t shown = model.visibleRowPositions(filters, sort).size();
        ours.push_back(secondsSince(start));
        // Compares how many rows passed the filters, about 6,000 here; a difference in sort order
        // would not show.
        if (shown != expected)
            std::exit(1);
    }
    std::printf("grid_ratio: %.3f\n", bench::printedRatio("grid_rows", median(ours), "bare_grid_pass", median(bare)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const json::Json rows = records(100000);
    const QString chartDefinition = QStringLiteral(R"({"data": {"name": "sales"}, "mark": "bar", "encoding": {
        "x": {"field": "region", "type": "nominal"}, "y": {"field": "units", "aggregate": "sum", "type": "quantitative"},
        "color": {"field": "product", "type": "nominal"}}})");
    std::vector<double> building, translating;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(rows);
        building.push_back(secondsSince(start));
        // The dataset is moved into the map between the two timings, so neither one pays for it.
        const std::map<QString, ScientificDataset> cells{{QStringLiteral("sales"), std::move(*dataset)}};
        start = SteadyClock::now();
        const ChartTranslation model = ChartModel::make(chartDefinition, cells);
        translating.push_back(secondsSince(start));
        // One value is expected for each pair of 10 regions and 5 products. The type is tested
        // first, as std::get would throw on the other alternative.
        if (!std::holds_alternative<ChartModel>(model) || std::get<ChartModel>(model).units[0].data.size() != 50)
            return 1;
    }

    const QString csv = csvText();
    std::vector<double> reading, splitting;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        const std::size_t lines = bareSplit(csv);
        splitting.push_back(secondsSince(start));
        start = SteadyClock::now();
        const std::optional<ScientificDataset> dataset = ScientificDataset::fromCsv(csv);
        reading.push_back(secondsSince(start));
        // The bare split counts the header line as a row and the dataset does not, hence the one
        // added.
        if (!dataset || dataset->rows.size() + 1 != lines)
            return 1;
    }
    std::printf("translation_ratio: %.3f\n",
                bench::printedRatio("chart_translation", median(translating), "dataset_build", median(building)));
    std::printf("csv_ratio: %.3f\n", bench::printedRatio("csv_read", median(reading), "bare_line_split", median(splitting)));
    measureGrid();
    return 0;
}
