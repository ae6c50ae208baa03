// Chart translation and CSV reading against their references, measured in the same run:
// translation_ratio: a stacked bar over 100,000 rows, translated, over building its dataset from
//   the parsed records; csv_ratio: a 1 MB CSV text read into a dataset over a bare character loop
//   that cuts the same text into fields and rows.

#include "charts/ChartModel.h"

#include "BenchTiming.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using bench::SteadyClock;
using bench::secondsSince;

constexpr int rounds = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
        if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const json::Json rows = records(100000);
    const QString spec = QStringLiteral(R"({"data": {"name": "sales"}, "mark": "bar", "encoding": {
        "x": {"field": "region", "type": "nominal"}, "y": {"field": "units", "aggregate": "sum", "type": "quantitative"},
        "color": {"field": "product", "type": "nominal"}}})");
    std::vector<double> building, translating;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(rows);
        building.push_back(secondsSince(start));
        const std::map<QString, ScientificDataset> cells{{QStringLiteral("sales"), std::move(*dataset)}};
        start = SteadyClock::now();
        const ChartTranslation model = ChartModel::make(spec, cells);
        translating.push_back(secondsSince(start));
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
        if (!dataset || dataset->rows.size() + 1 != lines)
            return 1;
    }
    std::printf("translation_ratio: %.3f\n", median(translating) / median(building));
    std::printf("csv_ratio: %.3f\n", median(reading) / median(splitting));
    return 0;
}
