#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the email page of the settings into the registry.
void registerEmailSettingsPages(ScreenRegistry& registry);

} // namespace keldra
