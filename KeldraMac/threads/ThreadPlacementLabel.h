#pragma once

#include "threads/ThreadDetailViewModel.h"

#include <QString>

namespace keldra {

// Where a Thread stands, in words: "Action owed", "Unclear", "Resolved" or "Archived".
QString threadPlacementLabel(ThreadDetailViewModel::Placement placement);

} // namespace keldra
