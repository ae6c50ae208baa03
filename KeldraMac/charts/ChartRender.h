#pragma once

#include "charts/ChartHoverIndex.h"
#include "core/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// A chart the notebook kernel drew itself, read from an execution output's MIME bundle.
struct ChartRender {
    std::optional<QString> lightSVG;
    std::optional<QString> darkSVG;
    std::optional<QByteArray> png;
    std::optional<ChartHoverIndex> hover;
    // The drawing's size in render units (the SVG's units); both above 0.
    double width = 0;
    double height = 0;
    std::optional<qint64> revision;

    bool operator==(const ChartRender&) const = default;

    static constexpr const char* descriptionType = "application/vnd.keldra.chart-render+json";

    // None without a render description object or without a positive width and height.
    static std::optional<ChartRender> fromBundle(const json::Json& bundle);
};

} // namespace keldra
