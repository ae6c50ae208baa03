#pragma once

#include "charts/ChartUnitModel.h"
#include "charts/ScientificData.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

enum class ScaleKind { quantitative, temporal, nominal };
QString toRaw(ScaleKind kind);
std::optional<ScaleKind> scaleKindFromRaw(const QString& raw);

struct ChartAxisModel {
    std::optional<ScaleKind> kind;
    std::optional<QString> title;
    bool hidden = false;
    std::vector<QString> categories;
    bool includesZero = true;
    bool log = false;
    std::optional<std::pair<double, double>> domain;

    bool operator==(const ChartAxisModel& other) const = default;
};

// The sentence shown in place of a chart that cannot be translated.
struct ChartTranslationError {
    QString message;

    bool operator==(const ChartTranslationError& other) const = default;
};

struct ChartModel;
using ChartTranslation = std::variant<ChartModel, ChartTranslationError>;

// A chart definition translated over its data: every layer's marks, the axes, the legend.
struct ChartModel {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::vector<ChartUnitModel> units;
    ChartAxisModel x;
    ChartAxisModel y;
    std::optional<QString> colorTitle;
    bool legendHidden = true;
    bool colorIsQuantitative = false;
    std::vector<QString> series;

    // The definition over the datasets it may name by data-cell id, or the error to show.
    static ChartTranslation make(const QString& chartDefinition, const std::map<QString, ScientificDataset>& dataCells);

    bool hasArc() const;
};

} // namespace keldra
