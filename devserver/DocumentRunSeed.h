#pragma once

#include "devserver/DocumentRoutes.h"
#include "devserver/ShapeLog.h"

#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// The seeded documents that only the document screen needs: a 5,000-paragraph document, one whose
// text is only in its stored editor state, and email drafts saved to Gmail, sent, and edited in
// Gmail after sending.
std::vector<NewAsset> seededDocuments();

// Gives the seeded documents their states as the shape serves them: a draft still being written
// and one stopped part-way under a task's action, the outcomes and out-of-date marks of drafts,
// Gmail drafts and stored editor state, so that every notice of the document screen can be reached.
void markDocumentStates(std::vector<ShapeLog::Row>& rows);

// The kind of a generated document whose run the seed sets: a kind the Work list shows, as a draft
// written for an action is. None for the others.
std::optional<std::string> seededRunKind(const std::string& assetId);

} // namespace keldra::devserver
