#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// The sections of the main window. The raw value of each case is its name.
enum class MacSection {
    home,
    memories,
    work,
    write,
    read,
    tasks,
    email,
    person,
    debug,
};

namespace mac_section {
// Every case, in declaration order.
const std::array<MacSection, 9>& allCases();
QString toRaw(MacSection section);
// Exact, case-sensitive match.
std::optional<MacSection> fromRaw(const QString& raw);
// The section the sidebar marks while a page of this section is shown: the pages opened from home
// (documents, threads, tasks, emails, people) keep home marked.
MacSection sidebarSection(MacSection section);
} // namespace mac_section

} // namespace keldra
