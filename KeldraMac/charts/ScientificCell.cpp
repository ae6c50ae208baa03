/*
 * Converts cell kinds to their raw names and back, with both directions scanning one constant
 * table, so a new kind needs a row there and a larger array size.
 */
#include "charts/ScientificCell.h"

#include <array>

namespace keldra {

namespace {

struct ScientificCellKindName {
    ScientificCellKind kind;
    const char* raw;
};

constexpr std::array<ScientificCellKindName, 6> kScientificCellKindNames{{
    {ScientificCellKind::data, "data"},
    {ScientificCellKind::python, "python"},
    {ScientificCellKind::output, "output"},
    {ScientificCellKind::chart, "chart"},
    {ScientificCellKind::math, "math"},
    {ScientificCellKind::code, "code"},
}};

} // namespace

QString toRaw(ScientificCellKind kind)
{
    for (const auto& name : kScientificCellKindNames) {
        if (name.kind == kind)
            return QString::fromLatin1(name.raw);
    }
    // Reached for a kind without a row in the table; the null string then matches no name on the
    // way back.
    return {};
}

std::optional<ScientificCellKind> scientificCellKindFromRaw(const QString& raw)
{
    for (const auto& name : kScientificCellKindNames) {
        if (raw == QLatin1String(name.raw))
            return name.kind;
    }
    return std::nullopt;
}

} // namespace keldra
