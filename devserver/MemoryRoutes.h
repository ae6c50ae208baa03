#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;
class UploadSigner;

// Memories and text notes of the signed-in user under "/api/private/mobile/memories/", kept in the
// store's own tables; audio goes to storage through signed upload addresses. New text notes and
// every change of a memory also reach its row of the shape service.
void addMemoryRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes);

} // namespace keldra::devserver
