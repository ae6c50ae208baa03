#pragma once

namespace keldra {

class ScreenRegistry;

// The pages of the settings that belong to this computer and to no feature.
void registerDeviceSettingsPages(ScreenRegistry& registry);

} // namespace keldra
