/*
 * Answers questions about the settings pages from one constant table. Lookups by section index the
 * table directly, while lookups by raw value and the lists of sections walk it from top to bottom.
 * The table's order therefore decides both whether the lookups are right and how the pages are
 * listed.
 */
#include "settings/MacSettingsSection.h"

#include "core/PlatformWords.h"

#include <array>

namespace keldra::MacSettingsSectionInfo {

namespace {

struct Row {
    MacSettingsSection section;
    const char* rawValue;
    const char* title;
    const char* systemImage;
    Scope scope;
};

// The rows must follow the enumerators' order, with one row for each. The array takes its size
// from the list, so a forgotten row still compiles.
constexpr std::array rows{
    Row{MacSettingsSection::profile, "profile", "Profile", "person.crop.circle", Scope::account},
    Row{MacSettingsSection::shortcuts, "shortcuts", "Shortcuts", "command", Scope::account},
    Row{MacSettingsSection::display, "display", "Display", "circle.lefthalf.striped.horizontal", Scope::account},
    Row{MacSettingsSection::models, "models", "Models", "sparkles", Scope::account},
    Row{MacSettingsSection::email, "email", "Email", "envelope", Scope::account},
    Row{MacSettingsSection::calendars, "calendars", "Calendars", "calendar", Scope::account},
    Row{MacSettingsSection::assistants, "assistants", "AI assistants", "text.bubble", Scope::account},
    Row{MacSettingsSection::activity, "activity", "Activity", "waveform.path.ecg", Scope::account},
    Row{MacSettingsSection::setup, "setup", "Setup", "shippingbox", Scope::account},
    Row{MacSettingsSection::experimental, "experimental", "Experimental", "flask", Scope::account},
    Row{MacSettingsSection::updates, "updates", "Updates", "arrow.triangle.2.circlepath", Scope::device},
    Row{MacSettingsSection::about, "about", "About", "info.circle", Scope::device},
};

const Row& rowOf(MacSettingsSection section)
{
    // updates has the value 10 and so finds the eleventh row. A value past the table makes at()
    // throw std::out_of_range.
    return rows.at(static_cast<std::size_t>(section));
}

} // namespace

const std::vector<MacSettingsSection>& allCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<MacSettingsSection> cases = [] {
        std::vector<MacSettingsSection> result;
        for (const Row& row : rows)
            result.push_back(row.section);
        return result;
    }();
    return cases;
}

QString rawValue(MacSettingsSection section)
{
    return QString::fromLatin1(rowOf(section).rawValue);
}

std::optional<MacSettingsSection> fromRawValue(const QString& rawValue)
{
    for (const Row& row : rows) {
        // The match is exact and case-sensitive, and it is on the raw value, not the title:
        // "assistants" is found, "AI assistants" isn't.
        if (rawValue == QLatin1String(row.rawValue))
            return row.section;
    }
    return std::nullopt;
}

QString title(MacSettingsSection section)
{
    return QString::fromLatin1(rowOf(section).title);
}

QString systemImage(MacSettingsSection section)
{
    return QString::fromLatin1(rowOf(section).systemImage);
}

Scope scope(MacSettingsSection section)
{
    return rowOf(section).scope;
}

QString title(Scope scope)
{
    return scope == Scope::account ? QStringLiteral("Account") : PlatformWords::local(QStringLiteral("This Mac"));
}

std::vector<MacSettingsSection> visibleSections(bool accountSettingsAvailable)
{
    std::vector<MacSettingsSection> result;
    for (const Row& row : rows) {
        // Without account settings this leaves updates and about; with them, all twelve pages in
        // table order.
        if (row.scope == Scope::device || accountSettingsAvailable)
            result.push_back(row.section);
    }
    return result;
}

} // namespace keldra::MacSettingsSectionInfo
