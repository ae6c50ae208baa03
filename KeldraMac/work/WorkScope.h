#pragma once

#include "work/WorkPlacement.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace keldra {

// The filter of the work list; each tab keeps its own.
enum class WorkScope { all, needsYou, working, inProgress, quiet, archived };

inline constexpr std::array<WorkScope, 6> allWorkScopes{WorkScope::all,        WorkScope::needsYou, WorkScope::working,
                                                        WorkScope::inProgress, WorkScope::quiet,    WorkScope::archived};

// "all", "needsYou" and so on, as stored.
QString workScopeText(WorkScope scope);
std::optional<WorkScope> workScopeFromText(const QString& text);
// The sections a scope shows, in list order; archived entries only under archived.
std::span<const WorkSection> workScopeSections(WorkScope scope);

} // namespace keldra
