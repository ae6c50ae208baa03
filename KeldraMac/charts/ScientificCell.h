#pragma once

#include "charts/FenceAttributes.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

enum class ScientificCellKind { data, python, output, chart, math, code };

QString toRaw(ScientificCellKind kind);
// Exact match of the raw value.
std::optional<ScientificCellKind> scientificCellKindFromRaw(const QString& raw);

// One fenced cell of a document's text.
struct ScientificCell {
    // Counts cells only, from 0.
    int index = 0;
    ScientificCellKind kind = ScientificCellKind::code;
    // The info text's first word, lower-cased.
    QString language;
    FenceAttributes attributes;
    // The lines between the fences, without the opening fence's indent and one final line ending.
    QString body;
    // The cell's lines exactly as written, fences and line endings included.
    QString source;

    bool operator==(const ScientificCell&) const = default;
};

// Prose (whole source lines with their endings) or a fenced cell.
struct ScientificSegment {
    std::variant<QString, ScientificCell> value;

    bool operator==(const ScientificSegment&) const = default;

    const QString* prose() const { return std::get_if<QString>(&value); }
    const ScientificCell* cell() const { return std::get_if<ScientificCell>(&value); }
};

} // namespace keldra
