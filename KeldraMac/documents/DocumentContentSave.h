#pragma once

#include "documents/MacWriterAutosaveController.h"

#include <memory>

namespace keldra {

class APIClient;

// The autosave's save of a document's text: stores the content as the asset's content on the
// backend; true once the backend confirmed it, false on any failure (the autosave retries).
MacWriterAutosaveController::SaveOperation documentContentSave(std::shared_ptr<const APIClient> client);

} // namespace keldra
