#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// A notebook the backend built for the user whose build stopped, with the reason it gives, so
// that the notebook opens under its "Start Again" banner; one asset beyond the seeded ones.
void seedStoppedNotebookBuild(ShapeLog& shapes, Store& store, const std::string& userId);

constexpr const char* stoppedBuildAssetId = "asset-demo-stopped-build";

} // namespace keldra::devserver
