#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the Setup page of the account settings into the registry.
void registerNotebookSettingsPages(ScreenRegistry& registry);

} // namespace keldra
