#pragma once

namespace keldra {

class ScreenRegistry;

// Puts a person's screen into the registry.
void registerPeopleScreens(ScreenRegistry& registry);

} // namespace keldra
