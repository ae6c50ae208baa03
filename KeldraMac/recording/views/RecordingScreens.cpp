#include "recording/views/RecordingScreens.h"

#include "recording/views/MacRecordingView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerRecordingScreens(ScreenRegistry& registry)
{
    registry.registerRecordingScreen([](const MacViewEnvironment&, bool isActive, QWidget* parent) {
        return new MacRecordingView(isActive, parent);
    });
}

} // namespace keldra
