/*
 * Converts the appearance choice to and from its stored text, and hands the stored choice to
 * Appearance as an override.
 */
#include "ui/AppearancePreference.h"

#include "core/Defaults.h"
#include "ui/Appearance.h"

namespace keldra::AppearancePreferenceInfo {

const std::vector<AppearancePreference>& allCases()
{
    static const std::vector cases{AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};
    return cases;
}

QString rawValue(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::light:
        return QStringLiteral("light");
    case AppearancePreference::dark:
        return QStringLiteral("dark");
    case AppearancePreference::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<AppearancePreference> fromRawValue(const QString& rawValue)
{
    for (const AppearancePreference preference : allCases()) {
        // Qualified because the parameter hides the function of the same name. The match is exact,
        // so "Dark" finds nothing.
        if (AppearancePreferenceInfo::rawValue(preference) == rawValue)
            return preference;
    }
    return std::nullopt;
}

void applyStored()
{
    // A missing entry becomes an empty text, which matches no case and ends up as system, just as
    // an unknown text does.
    const auto stored = fromRawValue(Defaults::shared().string(QString::fromLatin1(defaultsKey)).value_or(QString()));
    const auto preference = stored.value_or(AppearancePreference::system);
    // "dark" gives true, "light" gives false, and system gives no override.
    Appearance::shared().setOverride(preference == AppearancePreference::system
            ? std::nullopt
            : std::optional<bool>(preference == AppearancePreference::dark));
}

} // namespace keldra::AppearancePreferenceInfo
