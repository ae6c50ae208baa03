#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;

// Fills the user's shapes with `count` rows of each kind the program's catalogue reads (Threads,
// memories, chats, tasks and documents, spread over a few workspaces) and an engaged plan for every
// tenth task, made from fixed texts and dated back from one fixed instant: the same count always
// gives the same rows. Only the shapes are written, so the rows sync and list but their details are
// not served. Rows already written with the same ids are overwritten.
void seedLargeShapes(ShapeLog& log, const std::string& userId, int count);

} // namespace keldra::devserver
