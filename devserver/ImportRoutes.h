#pragma once

#include <chrono>
#include <functional>

namespace keldra::devserver {

class Router;
class ShapeLog;
class PushTable;
class Store;
class UploadSigner;

// "/api/private/mobile/imports": drafts made under the client's id, uploaded through a signed
// storage address, prepared on the clock (a few seconds after completion) and published as a
// memory with its "Transcript" row. The prepared content is written by a fixed generator: lines
// and text depend only on the draft. A draft that becomes ready pushes "IMPORT_READY" to the
// user's devices.
void addImportRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes,
    std::function<std::chrono::system_clock::time_point()> clock, PushTable& pushes);

} // namespace keldra::devserver
