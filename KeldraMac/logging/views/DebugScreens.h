#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the debug inspector, the debug section's only screen, into the registry.
void registerDebugScreens(ScreenRegistry& registry);

} // namespace keldra
