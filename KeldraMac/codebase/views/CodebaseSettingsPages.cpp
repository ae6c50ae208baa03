#include "codebase/views/CodebaseSettingsPages.h"

#include "app/MacViewEnvironment.h"
#include "codebase/views/MacActivityPane.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerCodebaseSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::activity, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacActivityPane({}, env.shapeSyncManager(), parent);
    });
}

} // namespace keldra
