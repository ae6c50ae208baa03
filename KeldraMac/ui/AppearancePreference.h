#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The user's choice of appearance, stored by the display settings under "keldra_appearance".
enum class AppearancePreference { system, light, dark };

namespace AppearancePreferenceInfo {

inline constexpr char defaultsKey[] = "keldra_appearance";

const std::vector<AppearancePreference>& allCases();
QString rawValue(AppearancePreference preference);
std::optional<AppearancePreference> fromRawValue(const QString& rawValue);

// Forces light or dark as stored; anything else (nothing, "system", an unknown text) follows the
// system. Main thread.
void applyStored();

} // namespace AppearancePreferenceInfo

} // namespace keldra
