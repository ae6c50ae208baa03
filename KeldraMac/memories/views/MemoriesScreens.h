#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the memories list, its start screen and a memory's screen into the registry.
void registerMemoriesScreens(ScreenRegistry& registry);

} // namespace keldra
