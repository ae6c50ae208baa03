/*
 * Walks a chart's JSON in two ways: one gathers the names of the data sets it refers to, the other
 * decides whether the chart uses only features that can be drawn natively. Both recurse through
 * nested charts and pass over values of an unexpected type without failing.
 */
#include "charts/ChartSpecInspection.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace keldra {

namespace {

// These reject the chart wherever they occur as a key outside the skipped members.
constexpr std::array<std::string_view, 14> kKernelOnlyKeys{"transform", "facet", "repeat", "concat", "hconcat",
    "vconcat", "params", "selection", "projection", "resolve", "config", "url", "expr", "condition"};

// Refused only as direct members of encoding: a size there fails, a size under mark passes.
constexpr std::array<std::string_view, 12> kKernelOnlyChannels{"row", "column", "facet", "shape", "size", "opacity",
    "text", "href", "order", "latitude", "longitude", "strokeDash"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& keys, const std::string& key)
{
    for (const auto candidate : keys) {
        if (candidate == key)
            return true;
    }
    return false;
}

} // namespace

// Appends to names and leaves what is there, keeping first-seen order without duplicates; an outer
// name comes before those nested inside.
void chartDataNames(const json::Json& value, QStringList& names)
{
    if (!value.is_object())
        return;
    if (const auto data = value.find("data"); data != value.end() && data->is_object()) {
        if (const auto name = data->find("name"); name != data->end() && name->is_string()) {
            const QString text = QString::fromStdString(name->get_ref<const std::string&>());
            if (!names.contains(text))
                names.append(text);
        }
    }
    for (const char* key : {"layer", "concat", "hconcat", "vconcat"}) {
        if (const auto list = value.find(key); list != value.end() && list->is_array()) {
            for (const auto& element : *list)
                chartDataNames(element, names);
        }
    }
    if (const auto chartDefinition = value.find("spec"); chartDefinition != value.end())
        chartDataNames(*chartDefinition, names);
}

bool isNativelyDrawable(const json::Json& value, bool insideEncoding)
{
    if (value.is_array()) {
        for (const auto& element : value) {
            if (!isNativelyDrawable(element, false))
                return false;
        }
        return true;
    }
    if (!value.is_object())
        return true;
    for (const auto& [key, member] : value.items()) {
        // Contents here are data or wording, so a data column called url does not refuse the
        // chart.
        if (key == "values" || key == "title" || key == "description")
            continue;
        if (listed(kKernelOnlyKeys, key) || (insideEncoding && listed(kKernelOnlyChannels, key)))
            return false;
        if (!isNativelyDrawable(member, key == "encoding"))
            return false;
    }
    return true;
}

} // namespace keldra
