#pragma once

#include <functional>

class QWidget;

namespace keldra {

class ScreenRegistry;
struct MacViewEnvironment;

// Builds the Pipelines tab; it lives in a sibling feature, so the caller hands it in.
using PipelinesPageBuilder = std::function<QWidget*(const MacViewEnvironment& env, QWidget* parent)>;

// Puts the Activity and AI assistants pages of the account settings into the registry.
void registerCodebaseSettingsPages(ScreenRegistry& registry, PipelinesPageBuilder pipelines);

} // namespace keldra
