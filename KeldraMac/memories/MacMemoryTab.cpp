/*
 * Turns each tab into its raw string, its translated label and its symbol name, and a raw string
 * back into a tab. The functions keep no changing state and can be called in any order; the list
 * of cases is built once, on first use, and handed out by reference.
 */
#include "memories/MacMemoryTab.h"

#include <QCoreApplication>

#include <algorithm>

namespace keldra::mac_memory_tab {

const std::array<MacMemoryTab, 3>& allCases()
{
    static const std::array<MacMemoryTab, 3> cases{MacMemoryTab::summary, MacMemoryTab::transcript, MacMemoryTab::notes};
    return cases;
}

QString toRaw(MacMemoryTab tab)
{
    switch (tab) {
    case MacMemoryTab::summary:
        return QStringLiteral("summary");
    case MacMemoryTab::transcript:
        return QStringLiteral("transcript");
    case MacMemoryTab::notes:
        break;
    }
    // Reached for notes, which leaves the switch by break, so that every path returns a value.
    return QStringLiteral("notes");
}

std::optional<MacMemoryTab> fromRaw(const QString& raw)
{
    const auto& cases = allCases();
    // Compares against what toRaw gives for each case, so both directions share one set of
    // strings. "notes" finds notes, while "Notes" or an empty string gives none.
    const auto found = std::find_if(cases.begin(), cases.end(), [&](MacMemoryTab tab) { return toRaw(tab) == raw; });
    if (found == cases.end())
        return std::nullopt;
    return *found;
}

QString label(MacMemoryTab tab)
{
    switch (tab) {
    case MacMemoryTab::summary:
        return QCoreApplication::translate("MacMemoryTab", "Summary");
    case MacMemoryTab::transcript:
        return QCoreApplication::translate("MacMemoryTab", "Transcription");
    case MacMemoryTab::notes:
        break;
    }
    return QCoreApplication::translate("MacMemoryTab", "Notes");
}

QString symbol(MacMemoryTab tab)
{
    switch (tab) {
    case MacMemoryTab::summary:
        return QStringLiteral("circle.fill");
    case MacMemoryTab::transcript:
        return QStringLiteral("mic.fill");
    case MacMemoryTab::notes:
        break;
    }
    return QStringLiteral("pencil.line");
}

} // namespace keldra::mac_memory_tab
