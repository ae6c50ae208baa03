#pragma once

namespace keldra {

class AppState;

// Hangs the features' shared list and setting models on the window's state when the program starts,
// so that each is reset at every sign-out, even one no screen has asked for yet.
void attachSharedFeatureModels(AppState& state);

} // namespace keldra
