#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;

// Fills a user's list shapes with a few hundred rows of each kind, dated over the last months,
// so that the program shows real lists. Does nothing once the user has threads.
void seedShapes(ShapeLog& log, const std::string& userId);

} // namespace keldra::devserver
