#include "recording/views/RecordingScreens.h"

#include "app/MacViewEnvironment.h"
#include "audio/AudioHardware.h"
#include "memories/views/MacMemorySummaryTab.h"
#include "recording/views/MacRecordingView.h"
#include "recording/views/MemoryCaptureBar.h"
#include "sync/ShapeSyncManager.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerMemoryCaptureBar()
{
    MacMemorySummaryTab::setCaptureBarMaker(
        [](CaptureSelectionUpdate update, std::function<void()> regenerate, QWidget* beside, QWidget* parent) {
            auto* bar = new MemoryCaptureBar({}, std::move(update), std::move(regenerate), beside, parent);
            return MacMemorySummaryTab::CaptureBar{bar, [bar](MacMemorySummaryTab::CaptureBarValues values) {
                                                        bar->setValues({std::move(values.selection), values.staleness,
                                                                        values.saveError, values.regenerateError});
                                                    }};
        });
}

void registerRecordingScreens(ScreenRegistry& registry)
{
    registerMemoryCaptureBar();
    registry.registerRecordingScreen([](const MacViewEnvironment& env, bool isActive, QWidget* parent) {
        const std::shared_ptr<ShapeSyncManager> sync = env.shapeSyncManager();
        MacRecordingView::Services services{env.apiClient(), sync ? sync->database() : nullptr, &env.authState};
        return new MacRecordingView(env.appState, AudioHardware::system(), isActive, parent, Clock::system(),
                                    RecordingEnvironment::standard(), std::move(services));
    });
}

} // namespace keldra
