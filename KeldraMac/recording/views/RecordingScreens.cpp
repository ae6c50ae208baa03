#include "recording/views/RecordingScreens.h"

#include "app/MacViewEnvironment.h"
#include "audio/AudioHardware.h"
#include "recording/views/MacRecordingView.h"
#include "sync/ShapeSyncManager.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerRecordingScreens(ScreenRegistry& registry)
{
    registry.registerRecordingScreen([](const MacViewEnvironment& env, bool isActive, QWidget* parent) {
        const std::shared_ptr<ShapeSyncManager> sync = env.shapeSyncManager();
        MacRecordingView::Services services{env.apiClient(), sync ? sync->database() : nullptr};
        return new MacRecordingView(env.appState, AudioHardware::system(), isActive, parent, Clock::system(),
                                    RecordingEnvironment::standard(), std::move(services));
    });
}

} // namespace keldra
