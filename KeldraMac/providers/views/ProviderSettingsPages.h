#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the calendars page of the settings into the registry.
void registerProviderSettingsPages(ScreenRegistry& registry);

} // namespace keldra
