#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the screen of a running recording into the registry.
void registerRecordingScreens(ScreenRegistry& registry);

} // namespace keldra
