#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the work list into the registry; a work item shows in the list, with no screen of its own.
void registerWorkScreens(ScreenRegistry& registry);

} // namespace keldra
