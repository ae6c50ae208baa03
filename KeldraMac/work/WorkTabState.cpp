/*
 * Stores a tab's work scope, handing assignChanged the signal to emit on change.
 */
#include "work/WorkTabState.h"

#include "core/AssignChanged.h"

namespace keldra {

WorkTabState::WorkTabState(const MacTabSession&) {}

void WorkTabState::setScope(WorkScope scope)
{
    assignChanged(*this, scope_, scope, &WorkTabState::scopeChanged);
}

} // namespace keldra
