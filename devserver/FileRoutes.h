#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;
class UploadSigner;

// Chat files and notebook data files.
// "/api/private/files/upload": a multipart form with "userId", "purpose" "chat", "indexInRag" and a
// "file" part (400 without them); its text comes back as
// `extractedContent`: a UTF-8 file's own text, or the strings a PDF shows (empty for a PDF that shows
// none); anything else gets `error`. Failures are scripted with DevServer::failNext.
// "/api/private/mobile/notebooks/{id}/files": {name, bytes, sha256}; a digest the user has uploaded
// before answers `uploaded` true, anything else gets a signed "/storage/" address whose PUT must carry
// the announced type, length and digest. ".../files/{fileId}/complete" profiles the stored bytes as
// CSV: column names from the header line, a type per column, and the row count (an estimate past
// `exactProfileBytes`). Every notebook file, finished or not, is mirrored into the "NotebookFile" shape.
void addFileRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes);

inline constexpr unsigned long long exactProfileBytes = 64ull * 1024 * 1024;

} // namespace keldra::devserver
