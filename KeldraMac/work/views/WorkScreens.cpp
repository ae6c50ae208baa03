#include "work/views/WorkScreens.h"

#include "search/LocalSearch.h"
#include "ui/ScreenRegistry.h"
#include "work/WorkInput.h"
#include "work/views/MacWorkListView.h"

namespace keldra {

void registerWorkScreens(ScreenRegistry& registry)
{
    // The search finds a task's plan only when the work list shows that plan.
    local_search::setCurrentPlanLookup(&currentPlanAssetId);
    registry.registerList(MacSection::work,
                          [](const MacViewEnvironment& env, QWidget* parent) { return new MacWorkListView(env, parent); });
}

} // namespace keldra
