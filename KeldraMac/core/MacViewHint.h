#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// How a tab presents its item. The raw value of each case is its name ("default" for `default_`).
enum class MacViewHint {
    default_,
    recommendation,
    detail,
    plan,
};

namespace mac_view_hint {
const std::array<MacViewHint, 4>& allCases();
QString toRaw(MacViewHint hint);
// Exact, case-sensitive match.
std::optional<MacViewHint> fromRaw(const QString& raw);
} // namespace mac_view_hint

} // namespace keldra
