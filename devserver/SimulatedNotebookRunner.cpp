/*
 * Answers a notebook run without a kernel: answer() walks the run's manifest, has runEntry() build
 * a report for each entry with a cell id, hands it to the shape rows and then closes the run. A
 * render run's reports carry a chart drawn as SVG from a small fixed table; otherwise a SQL cell's
 * report carries a fixed result. The drawing and its hover index take positions from the same two
 * scale functions, so they agree. The enabled switch is read once, as answer() starts, so turning
 * it off midway does not stop a run.
 */
#include "devserver/SimulatedNotebookRunner.h"

#include "devserver/Reply.h"
#include "devserver/NotebookShapeRows.h"

#include <array>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// These sizes go into the bundle's description, while the SVG text spells out 480 and 240 itself
// and the plot constants assume them; a new size has to change all three.
constexpr double simulatedChartWidth = 480;
constexpr double simulatedChartHeight = 240;

// A 96 × 48 drawing of four bars, as base64 wrapped at 76 columns the way kernels write it.
constexpr const char* simulatedChartPng =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAwCAIAAABhdOiYAAAAdElEQVR42u3a0Q0AEAxAQROY10KG\n"
    "MwUbEIlE1L30W9L7rdQ1LSEABAgQIECAAF0u17YcQIAAAQIECBAgQIDiAJ1aDBAgQIAiAO2+AwgQ\n"
    "IECAAAH6D+j1xQABAgQIECBAgAABAgQIEKC4QEXT/HK9fRcDFLwBMNzfOy+dH7gAAAAASUVORK5C\n"
    "YII=\n";

// One column of the chart: signups sets the bar, low and high bound the shaded band. Figures must
// lie within 0 to plotTopValue to stay inside the plot.
struct SimulatedWeek {
    const char* label;
    double signups;
    double low;
    double high;
};

constexpr std::array<SimulatedWeek, 4> simulatedWeeks{{{"Jan 6", 120, 90, 140},
                                                       {"Jan 13", 180, 150, 210},
                                                       {"Jan 20", 260, 220, 280},
                                                       {"Jan 27", 150, 120, 190}}};

// The plot inside the drawing, in render units.
constexpr double plotLeft = 48, plotTop = 32, plotWidth = 416, plotHeight = 176, plotTopValue = 300;

// Splits the plot's width into equal slots and takes a slot's middle: 416 / 4 weeks is 104, so
// week 0 sits at 48 + 52 = 100 and week 3 at 412.
double weekCentre(std::size_t week)
{
    return plotLeft + (double(week) + 0.5) * plotWidth / double(simulatedWeeks.size());
}

// SVG's y grows downwards, so the scale is flipped: 300 lands on the plot's top at 32, 0 on its
// foot at 208, and 120 at 32 + 176 * 0.6 = 137.6.
double valueTop(double value)
{
    return plotTop + plotHeight * (1 - value / plotTopValue);
}

std::string number(double value)
{
    // to_string writes six decimals, so the cut drops trailing zeros and then a bare point:
    // "137.600000" becomes "137.6", and "100.000000" becomes "100." and then "100". The point
    // stops the cut, so a whole number keeps its own zeros.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string svgText(double x, double y, const std::string& anchor, const std::string& ink, const std::string& text,
                    const std::string& extra = {})
{
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\" font-size=\"11\" fill=\"" + ink
        + "\"" + extra + ">" + text + "</text>";
}

// The drawing of the fixed chart in one appearance's colours.
std::string simulatedChartSvg(const std::string& background, const std::string& ink, const std::string& bar,
                              const std::string& band)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"240\" viewBox=\"0 0 480 240\">"
                      "<rect width=\"480\" height=\"240\" fill=\"" + background + "\"/>";
    svg += svgText(plotLeft, 20, "start", ink, "Signups by week", " font-weight=\"bold\"");
    for (const double tick : {0.0, 100.0, 200.0, 300.0}) {
        svg += "<line x1=\"" + number(plotLeft) + "\" x2=\"" + number(plotLeft + plotWidth) + "\" y1=\"" + number(valueTop(tick))
            + "\" y2=\"" + number(valueTop(tick)) + "\" stroke=\"" + ink + "\" stroke-opacity=\"0.15\"/>";
        svg += svgText(plotLeft - 6, valueTop(tick) + 4, "end", ink, number(tick));
    }
    std::string upper, lower;
    for (std::size_t i = 0; i < simulatedWeeks.size(); ++i) {
        const SimulatedWeek& week = simulatedWeeks[i];
        const double x = weekCentre(i);
        // A bar is 56 wide, so 28 to the left centres it on its slot; its height reaches down to
        // the plot's foot, 208 - 137.6 = 70.4 for the first week.
        svg += "<rect x=\"" + number(x - 28) + "\" y=\"" + number(valueTop(week.signups)) + "\" width=\"56\" height=\""
            + number(plotTop + plotHeight - valueTop(week.signups)) + "\" fill=\"" + bar + "\"/>";
        svg += svgText(x, plotTop + plotHeight + 16, "middle", ink, week.label);
        upper += (i ? " L" : "M") + number(x) + " " + number(valueTop(week.high));
        // Each low point is put before the earlier ones, so the path runs left to right along the
        // highs and back right to left along the lows. In week order the outline would cross
        // itself.
        lower = " L" + number(x) + " " + number(valueTop(week.low)) + lower;
    }
    svg += "<path d=\"" + upper + lower + " Z\" fill=\"" + band + "\" fill-opacity=\"0.25\"/>";
    svg += svgText(14, plotTop + plotHeight / 2, "middle", ink, "Signups",
                   " transform=\"rotate(-90 14 " + number(plotTop + plotHeight / 2) + ")\"");
    return svg + "</svg>";
}

// Each week's bar, then its band of the likely range, with the row behind each.
ordered_json simulatedHoverIndex()
{
    ordered_json points = ordered_json::array(), rows = ordered_json::array();
    for (std::size_t i = 0; i < simulatedWeeks.size(); ++i) {
        const SimulatedWeek& week = simulatedWeeks[i];
        const double x = weekCentre(i);
        // A point is x, y, series index and row index, with the band's lower y as a fifth value.
        // rows.size() is read before the row is added, so it is that row's index: week 0 gets rows
        // 0 and 1, week 1 rows 2 and 3.
        points.push_back({x, valueTop(week.signups), 0, rows.size()});
        // array() keeps the row a list of name and value pairs; a bare brace list of such pairs
        // would become a JSON object.
        rows.push_back(ordered_json::array({{"week", week.label}, {"signups", number(week.signups)}}));
        points.push_back({x, valueTop(week.high), 1, rows.size(), valueTop(week.low)});
        rows.push_back(ordered_json::array({{"week", week.label}, {"low", number(week.low)}, {"high", number(week.high)}}));
    }
    return {{"plot", {{"x", plotLeft}, {"y", plotTop}, {"width", plotWidth}, {"height", plotHeight}}},
            {"series", ordered_json::array({{{"label", "Signups"}, {"color", "#0EA5E9"}, {"mark", "bar"}},
                                            {{"label", "Likely range"}, {"color", "#F97316"}, {"mark", "area"}}})},
            {"points", points},
            {"rows", rows}};
}

// The fixed table a SQL cell publishes.
ordered_json simulatedResult(const ordered_json& entry)
{
    const auto name = entry.find("name");
    const std::string ref = name != entry.end() && name->is_string() && !name->get<std::string>().empty()
        ? name->get<std::string>()
        : "result";
    return {{"name", ref},
            {"ref", ref},
            {"schema", ordered_json::array({{{"name", "region"}, {"type", "string"}}, {{"name", "signups"}, {"type", "integer"}}})},
            {"rowCount", 3},
            {"previewRows", ordered_json::array({{{"region", "North"}, {"signups", 120}},
                                                 {{"region", "South"}, {"signups", 95}},
                                                 {{"region", "West"}, {"signups", 143}}})}};
}

std::string entryText(const ordered_json& entry, const char* key)
{
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A missing key or a value that is no integer, 2.0 included, reads as 0, so an entry without a
// revision is drawn at revision 0.
std::int64_t entryInteger(const ordered_json& entry, const char* key)
{
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

} // namespace

SimulatedNotebookRunner::SimulatedNotebookRunner(NotebookShapeRows& rows) : rows_(rows) {}

void SimulatedNotebookRunner::setEnabled(bool enabled)
{
    enabled_ = enabled;
}

bool SimulatedNotebookRunner::enabled() const
{
    return enabled_;
}

ordered_json SimulatedNotebookRunner::chartRenderBundle(std::int64_t revision)
{
    // The dark drawing travels inside the description and the light one as the plain SVG output;
    // they share their geometry, so one hover index serves both.
    ordered_json description{{"width", simulatedChartWidth},
                             {"height", simulatedChartHeight},
                             {"darkSvg", simulatedChartSvg("#1C1C1E", "#EBEBF0", "#38BDF8", "#FB923C")},
                             {"hover", simulatedHoverIndex()},
                             {"revision", revision}};
    return {{"application/vnd.keldra.chart-render+json", description},
            {"image/svg+xml", simulatedChartSvg("#FFFFFF", "#3C3C43", "#0EA5E9", "#F97316")},
            {"image/png", simulatedChartPng}};
}

bool SimulatedNotebookRunner::answer(NotebookRuns::Run& run)
{
    if (!enabled_)
        return false;
    int sequence = 0;
    // A manifest that is not an array counts as empty: the run still ends "done", with no
    // executions.
    for (const ordered_json& entry : run.manifest.is_array() ? run.manifest : ordered_json::array()) {
        // Entries are skipped before the counter moves, so the reports are numbered 1, 2, 3
        // without gaps.
        if (!entry.is_object() || entryText(entry, "cellId").empty())
            continue;
        const ordered_json report = runEntry(run, entry, ++sequence);
        rows_.execution(run.userId, run.assetId, run.id, run.manifest, std::nullopt, report);
        run.executions.push_back(report);
    }
    run.finished = true;
    run.status = "done";
    rows_.runFinished(run.userId, run.id, run.status);
    return true;
}

ordered_json SimulatedNotebookRunner::runEntry(const NotebookRuns::Run& run, const ordered_json& entry, int sequence)
{
    const std::string now = internetNow();
    ordered_json report{{"order", entryInteger(entry, "order")}, {"status", "ok"}, {"executionSeq", sequence},
                        {"executionCount", sequence}, {"startedAt", now}, {"finishedAt", now},
                        {"outputs", ordered_json::array()}, {"results", ordered_json::array()}};
    // The run's kind is tested before the cell's, so in a render run a SQL cell gets the chart too
    // and publishes no result.
    if (run.kind == "render")
        report["outputs"].push_back(
            {{"index", 0}, {"outputType", "display_data"}, {"data", chartRenderBundle(entryInteger(entry, "revision"))}});
    else if (entryText(entry, "kind") == "sql")
        report["results"].push_back(simulatedResult(entry));
    return report;
}

} // namespace keldra::devserver
