#pragma once

namespace keldra {

class ScreenRegistry;

// Puts a task's screens into the registry: its detail, or its flow for every other way of showing it.
void registerTasksScreens(ScreenRegistry& registry);

} // namespace keldra
