#pragma once

namespace keldra {

class ScreenRegistry;

// Puts an email's screen into the registry.
void registerEmailScreens(ScreenRegistry& registry);

} // namespace keldra
