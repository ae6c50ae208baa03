#pragma once

namespace keldra {

class ScreenRegistry;

// The Models page.
void registerSpeechSettingsPages(ScreenRegistry& registry);

} // namespace keldra
