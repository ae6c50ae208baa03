/*
 * Turns a work scope into its stored text and back, and into the sections the list shows for it.
 * The tables are indexed by the number of the enum value, so their entries must keep the order of
 * the scopes.
 */
#include "work/WorkScope.h"

namespace keldra {

namespace {

constexpr std::array<const char*, 6> scopeTexts{"all", "needsYou", "working", "inProgress", "quiet", "archived"};

constexpr std::array<WorkSection, 4> allSections{WorkSection::needsYou, WorkSection::working, WorkSection::inProgress,
                                                 WorkSection::quiet};
// With "all" left out, inProgress, which is number 3, finds its section at index 2.
constexpr std::array<WorkSection, 5> singleSections{WorkSection::needsYou, WorkSection::working, WorkSection::inProgress,
                                                    WorkSection::quiet, WorkSection::archived};

} // namespace

QString workScopeText(WorkScope scope)
{
    return QString::fromLatin1(scopeTexts[std::size_t(scope)]);
}

std::optional<WorkScope> workScopeFromText(const QString& text)
{
    for (WorkScope scope : allWorkScopes) {
        if (text == QLatin1String(scopeTexts[std::size_t(scope)]))
            return scope;
    }
    // Text that matches no entry exactly, case included, gives no scope.
    return std::nullopt;
}

std::span<const WorkSection> workScopeSections(WorkScope scope)
{
    if (scope == WorkScope::all)
        return allSections;
    // Every other scope shows the one section of its own name, one place before it in the list.
    return std::span<const WorkSection>(singleSections).subspan(std::size_t(scope) - 1, 1);
}

} // namespace keldra
