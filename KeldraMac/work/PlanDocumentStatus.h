#pragma once

#include "core/Timestamp.h"
#include "work/WorkStatusResult.h"

#include <QString>

namespace keldra {

class AppState;
struct WorkAsset;

// A plan document's status: the one the work list gave it in the task's group, else the document
// judged alone at `now`, with no message, no seen marks and no local runtime (so never ready).
WorkStatusResult planDocumentStatus(const WorkAsset& document, const QString& taskId, AppState& appState, Timestamp now);

} // namespace keldra
