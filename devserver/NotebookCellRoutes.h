#pragma once

#include <string>

namespace keldra::devserver {

class NotebookShapeRows;
class Router;
class ShapeLog;
class Store;
class UploadSigner;
struct Reply;
struct RouteRequest;

// A notebook's cell operations and result exports, as far as the result sheet needs them.
// "/api/private/mobile/notebooks/{id}/cells": {"ops": [...]}, each op an object with an "op" of
// "insert", "update", "delete", "move", "view" or "restore" (anything else is 400); the reply lists
// one written id per op, a new "cell_" id for an insert and the op's own "id" otherwise (400 when
// it has none). Ops on the notebook's cells are written to its cell rows: an insert after "afterId"
// (null: the top, absent: the end), a new text with a raised revision, a delete or restore, a move,
// a fold in the metadata. An update, delete or move whose revision is not the cell's is refused
// with 409 "conflict" and nothing of the request is written. Ops naming a cell the rows do not
// hold are answered without writing.
void addNotebookCellRoutes(Router& router, NotebookShapeRows& rows);

// The asset kind that is a notebook of cells, and the storage its data names.
constexpr const char* notebookAssetKind = "scientific";
constexpr const char* notebookCellStorage = "cells-v1";
// A new notebook's first cell, an empty executable Python cell, in the notebook's cell shape.
void seedNotebookCells(ShapeLog& shapes, const std::string& userId, const std::string& assetId);

// A code cell's result exported by the result sheet: {"executionId", "ref", "format" "csv" or
// "parquet"}, else 400; the reply's "url" is a signed storage address of a fixed CSV text of the
// stand-in, whatever the format. The run routes answer ".../results/export" and hand these here.
Reply exportCellResult(Store& store, const UploadSigner& signer, const RouteRequest& request);

} // namespace keldra::devserver
