// Each fixture's translation against the reference compiler's decisions for the same definition
// (tools/vl-oracle writes them). Members a fixture lists under "divergences" are where our
// translation decides otherwise on purpose: they must still differ, so a stale entry shows.

#include "charts/ChartModel.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra {
namespace {

using json::Json;

// JSON null becomes an empty optional, so a golden title of null equals a model title that is
// absent.
std::optional<QString> textOf(const Json& value)
{
    return value.is_string() ? std::optional<QString>(QString::fromStdString(value.get<std::string>())) : std::nullopt;
}

// The order is kept because categories and series are compared position by position. An entry that
// isn't text throws.
std::vector<QString> textsOf(const Json& values)
{
    std::vector<QString> texts;
    for (const Json& value : values)
        texts.push_back(QString::fromStdString(value.get<std::string>()));
    return texts;
}

// Dates are gathered over all units because the layers share one axis. Their order doesn't matter,
// as the caller takes just the smallest and the largest.
std::vector<Timestamp> datesOn(const ChartModel& model, bool horizontal)
{
    std::vector<Timestamp> dates;
    for (const ChartUnitModel& unit : model.units)
        for (const ChartMarkDatum& datum : unit.data)
            if (const auto& value = horizontal ? datum.x : datum.y; value && value->isDate())
                dates.push_back(value->dateValue());
    return dates;
}

// The value must be text, since the optional is dereferenced without a check.
Timestamp isoDate(const Json& value)
{
    return timestamp::fromQDateTime(QDateTime::fromString(*textOf(value), Qt::ISODateWithMs));
}

bool axisMatches(const ChartModel& model, bool horizontal, const Json& golden)
{
    const ChartAxisModel& axis = horizontal ? model.x : model.y;
    // A null golden axis means that the definition has no such axis, so the model must have no
    // scale kind either.
    if (golden.is_null())
        return !axis.kind;
    const std::optional<ScaleKind> kind = scaleKindFromRaw(*textOf(golden.at("kind")));
    if (axis.kind != kind)
        return false;
    if (kind == ScaleKind::nominal)
        return axis.categories == textsOf(golden.at("categories"));
    const Json& domain = golden.at("domain");
    if (kind == ScaleKind::temporal) {
        // The temporal domain is checked against the earliest and latest plotted dates. The test
        // for an empty list comes first, because dereferencing the extreme of an empty range is
        // undefined.
        const std::vector<Timestamp> dates = datesOn(model, horizontal);
        return !dates.empty() && *std::min_element(dates.begin(), dates.end()) == isoDate(domain[0])
            && *std::max_element(dates.begin(), dates.end()) == isoDate(domain[1]);
    }
    const double lower = domain[0].get<double>();
    const double upper = domain[1].get<double>();
    if (axis.log != golden.at("log").get<bool>())
        return false;
    // A domain set in the model must equal the golden one exactly. Without one there is just the
    // zero rule to compare: if the axis includes zero, a golden domain of 0 to 10 passes and 5 to
    // 10 fails.
    if (axis.domain)
        return *axis.domain == std::pair(lower, upper);
    return !axis.includesZero || (lower <= 0 && upper >= 0);
}

bool colourMatches(const ChartModel& model, const Json& golden)
{
    // No colour means neither series nor a quantitative scale. The two exclude each other, so each
    // branch below checks both.
    if (golden.is_null())
        return model.series.empty() && !model.colorIsQuantitative;
    if (golden.at("kind") == "nominal")
        return !model.colorIsQuantitative && model.series == textsOf(golden.at("categories"));
    return model.colorIsQuantitative && model.series.empty();
}

std::size_t markCount(const ChartModel& model)
{
    std::size_t count = 0;
    for (const ChartUnitModel& unit : model.units)
        count += unit.data.size();
    return count;
}

// These keys are the names a fixture uses under "divergences", so renaming one here means renaming
// it in the fixtures. A null legend title stands for a hidden legend, not for a legend without a
// title.
std::map<std::string, bool> membersMatching(const ChartModel& model, const Json& golden)
{
    return {
        {"x", axisMatches(model, true, golden.at("x"))},
        {"y", axisMatches(model, false, golden.at("y"))},
        {"color", colourMatches(model, golden.at("color"))},
        {"xTitle", model.x.title == textOf(golden.at("xTitle"))},
        {"yTitle", model.y.title == textOf(golden.at("yTitle"))},
        {"legendTitle", golden.at("legendTitle").is_null() ? model.legendHidden
                                                           : !model.legendHidden && model.colorTitle == textOf(golden.at("legendTitle"))},
        {"marks", markCount(model) == golden.at("marks").get<std::size_t>()},
    };
}

TEST(GoldenTranslationTest, FixturesMatchTheReferenceCompilerExceptWhereListed)
{
    const QDir folder(QStringLiteral(KELDRA_CHART_FIXTURES));
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // An empty folder would let the loop pass without testing anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const Json fixture = Json::parse(file.readAll().toStdString());
        // The definition is turned back into text because the model is made from a string.
        const ChartTranslation result = ChartModel::make(QString::fromStdString(fixture.at("spec").dump()), {});
        ASSERT_TRUE(std::holds_alternative<ChartModel>(result)) << name.toStdString();
        const Json& divergences = fixture.at("divergences");
        for (const auto& [member, matches] : membersMatching(std::get<ChartModel>(result), fixture.at("golden"))) {
            // In nlohmann's library contains looks up keys of an object, so "divergences" has to
            // be an object keyed by member. An array of names would never match.
            if (divergences.contains(member))
                EXPECT_FALSE(matches) << name.toStdString() << ": " << member << " now matches; drop the divergence";
            else
                EXPECT_TRUE(matches) << name.toStdString() << ": " << member;
        }
    }
}

} // namespace
} // namespace keldra
