#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the home list, the home start screen and the daily digests' screens into the registry.
void registerHomeScreens(ScreenRegistry& registry);

} // namespace keldra
