#pragma once

#include "devserver/ShapeLog.h"

#include <string>
#include <vector>

namespace keldra::devserver {

class Router;
class Store;
class UploadSigner;

// Memories and text notes of the signed-in user under "/api/private/mobile/memories/", kept in the
// store's own tables; audio goes to storage through signed upload addresses. New text notes and
// every change of a memory also reach its row of the shape service.
void addMemoryRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes);

// The user's memories as rows of the shape service's "Transcript" table, so that every listed
// memory opens and its edits come back over sync. The tables must exist (the routes create them).
std::vector<ShapeLog::Row> memoryShapeRows(Store& store, const std::string& userId);

} // namespace keldra::devserver
