#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the Updates page of the device settings into the registry.
void registerLaunchSettingsPages(ScreenRegistry& registry);

} // namespace keldra
