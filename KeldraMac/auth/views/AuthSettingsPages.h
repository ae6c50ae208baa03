#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the profile page of the account settings into the registry.
void registerAuthSettingsPages(ScreenRegistry& registry);

} // namespace keldra
