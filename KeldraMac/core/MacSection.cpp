/*
 * Converts sections to and from their raw text and picks the one the sidebar marks. fromRaw()
 * searches allCases() through toRaw(), so each text is written once and both directions agree.
 */
#include "core/MacSection.h"

#include <algorithm>

namespace keldra::mac_section {

const std::array<MacSection, 9>& allCases()
{
    // A new section must be added here and the size raised, or fromRaw() never finds it.
    static const std::array<MacSection, 9> cases{
        MacSection::home, MacSection::memories, MacSection::work,   MacSection::write, MacSection::read,
        MacSection::tasks, MacSection::email,   MacSection::person, MacSection::debug,
    };
    return cases;
}

QString toRaw(MacSection section)
{
    switch (section) {
    case MacSection::home:
        return QStringLiteral("home");
    case MacSection::memories:
        return QStringLiteral("memories");
    case MacSection::work:
        return QStringLiteral("work");
    case MacSection::write:
        return QStringLiteral("write");
    case MacSection::read:
        return QStringLiteral("read");
    case MacSection::tasks:
        return QStringLiteral("tasks");
    case MacSection::email:
        return QStringLiteral("email");
    case MacSection::person:
        return QStringLiteral("person");
    case MacSection::debug:
        return QStringLiteral("debug");
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can warn
    // about a case left out above.
    return {};
}

std::optional<MacSection> fromRaw(const QString& raw)
{
    const auto& cases = allCases();
    const auto found = std::find_if(cases.begin(), cases.end(), [&](MacSection section) { return toRaw(section) == raw; });
    if (found == cases.end())
        return std::nullopt;
    return *found;
}

MacSection sidebarSection(MacSection section)
{
    // Marking is stable: home maps to itself, so passing a result in again gives the same section.
    switch (section) {
    case MacSection::write:
    case MacSection::read:
    case MacSection::tasks:
    case MacSection::email:
    case MacSection::person:
        return MacSection::home;
    case MacSection::home:
    case MacSection::memories:
    case MacSection::work:
    case MacSection::debug:
        return section;
    }
    return section;
}

} // namespace keldra::mac_section
