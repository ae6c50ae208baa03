#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the Shortcuts page of the settings into the registry.
void registerSearchSettingsPages(ScreenRegistry& registry);

} // namespace keldra
