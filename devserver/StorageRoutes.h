#pragma once

namespace keldra::devserver {

class Router;
class Store;
class UploadSigner;

// "/storage/{path}": objects written and read through signed addresses, without authorisation.
void addStorageRoutes(Router& router, Store& store, const UploadSigner& signer);

} // namespace keldra::devserver
