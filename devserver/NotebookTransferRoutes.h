#pragma once

namespace keldra::devserver {

class NotebookShapeRows;
class Router;
class ShapeLog;
class Store;
class UploadSigner;

// Jupyter notebook files in and out of the stand-in.
// POST "/api/private/mobile/notebooks/import": {"step": "upload", "bytes"} answers a signed storage
// address to PUT the file to ({"storageRef", "uploadUrl", "contentType"}); {"storageRef", "title"}
// then makes a "scientific" asset of the uploaded nbformat 4 file: its cells become cell rows and
// the outputs of each code cell one finished execution outside any kernel session, answered as
// {"id", "title", "cells", "outputs"}. A file that is missing or not nbformat 4 is refused with 400.
// GET "/api/private/mobile/notebooks/{id}/ipynb": the notebook's live cells, each code cell with
// the outputs of its latest finished execution, as an nbformat 4 file; 404 for a notebook the user
// does not have.
void addNotebookTransferRoutes(Router& router, Store& store, ShapeLog& shapes, const UploadSigner& signer,
                               NotebookShapeRows& rows);

} // namespace keldra::devserver
