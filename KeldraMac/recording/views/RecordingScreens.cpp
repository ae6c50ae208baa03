#include "recording/views/RecordingScreens.h"

#include "app/MacViewEnvironment.h"
#include "audio/AudioHardware.h"
#include "recording/views/MacRecordingView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerRecordingScreens(ScreenRegistry& registry)
{
    registry.registerRecordingScreen([](const MacViewEnvironment& env, bool isActive, QWidget* parent) {
        return new MacRecordingView(env.appState, AudioHardware::system(), isActive, parent);
    });
}

} // namespace keldra
