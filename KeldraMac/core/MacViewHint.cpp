/*
 * Converts hints to and from their raw text. fromRaw() compares its input with toRaw() of each
 * entry in allCases(), so a hint missing from that list can be written but not read back.
 */
#include "core/MacViewHint.h"

#include <algorithm>

namespace keldra::mac_view_hint {

const std::array<MacViewHint, 4>& allCases()
{
    static const std::array<MacViewHint, 4> cases{
        MacViewHint::default_, MacViewHint::recommendation, MacViewHint::detail, MacViewHint::plan};
    return cases;
}

QString toRaw(MacViewHint hint)
{
    switch (hint) {
    case MacViewHint::default_:
        // "default" is a C++ keyword, so only the enumerator carries the underscore; "default_" is
        // not accepted by fromRaw().
        return QStringLiteral("default");
    case MacViewHint::recommendation:
        return QStringLiteral("recommendation");
    case MacViewHint::detail:
        return QStringLiteral("detail");
    case MacViewHint::plan:
        return QStringLiteral("plan");
    }
    return {};
}

std::optional<MacViewHint> fromRaw(const QString& raw)
{
    const auto& cases = allCases();
    const auto found = std::find_if(cases.begin(), cases.end(), [&](MacViewHint hint) { return toRaw(hint) == raw; });
    if (found == cases.end())
        return std::nullopt;
    return *found;
}

} // namespace keldra::mac_view_hint
