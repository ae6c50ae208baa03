#pragma once

namespace keldra::devserver {

class Router;
class Store;
class UploadSigner;

// Memories and text notes of the signed-in user under "/api/private/mobile/memories/", kept in the
// store's own tables; audio goes to storage through signed upload addresses.
void addMemoryRoutes(Router& router, Store& store, const UploadSigner& signer);

} // namespace keldra::devserver
