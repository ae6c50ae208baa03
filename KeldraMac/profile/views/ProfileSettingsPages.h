#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the experimental page of the settings into the registry.
void registerProfileSettingsPages(ScreenRegistry& registry);

} // namespace keldra
