#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the screen of a running recording into the registry.
void registerRecordingScreens(ScreenRegistry& registry);

// Hands the memory summary its capture bar; registerRecordingScreens does it too.
void registerMemoryCaptureBar();

} // namespace keldra
