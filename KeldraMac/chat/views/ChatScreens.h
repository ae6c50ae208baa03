#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the chat of a home tab into the registry.
void registerChatScreens(ScreenRegistry& registry);

} // namespace keldra
