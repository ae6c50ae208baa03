#pragma once

namespace keldra {

class ScreenRegistry;

// Fills the registry with every feature's screens before the first main window is built; filling it
// again changes nothing.
void registerFeatureScreens(ScreenRegistry& registry);

} // namespace keldra
