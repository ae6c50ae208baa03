#pragma once

#include "devserver/ShapeLog.h"

#include <vector>

namespace keldra::devserver {

// Gives two seeded documents a run: one still being written, one stopped part-way under a task's
// action, so that the document screen's run notices can be reached.
void markDocumentRuns(std::vector<ShapeLog::Row>& rows);

} // namespace keldra::devserver
