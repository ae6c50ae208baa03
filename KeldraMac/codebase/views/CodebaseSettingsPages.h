#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the Activity page of the account settings into the registry.
void registerCodebaseSettingsPages(ScreenRegistry& registry);

} // namespace keldra
