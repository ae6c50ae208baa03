#pragma once

namespace keldra {

class ScreenRegistry;

// Puts a thread's screen into the registry.
void registerThreadsScreens(ScreenRegistry& registry);

} // namespace keldra
