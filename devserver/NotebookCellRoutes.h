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

// A notebook's cell operations and its build's restart.
// "/api/private/mobile/notebooks/{id}/cells": {"ops": [...]}, each op an object with an "op" of
// "insert", "update", "delete", "move", "view" or "restore" (anything else is 400), applied to the
// notebook's cell rows in one transaction: any refused op leaves every cell as it was. Update,
// delete, move and restore carry the stored revision, else 409 "conflict"; they raise the revision
// and `updatedAt`. An insert gets an order key after "afterId" (null: the top; absent or a cell the
// rows lack: the end); "view" sets only "metadata.collapsed". The reply lists one written id per
// op, a new "cell_" id for an insert and the op's own "id" otherwise (400 when it has none); ops
// naming a cell the rows do not hold are answered without writing.
// ".../build/again": the asset's work summary gets a waiting "notebookBuild"; the reply is {}.
void addNotebookCellRoutes(Router& router, NotebookShapeRows& rows, ShapeLog& shapes);

// The asset kind that is a notebook of cells, and the storage its data names.
constexpr const char* notebookAssetKind = "scientific";
constexpr const char* notebookCellStorage = "cells-v1";

// A code cell's result exported by the result sheet: {"executionId", "ref", "format" "csv" or
// "parquet"}, else 400; the reply's "url" is a signed storage address of a fixed CSV text of the
// stand-in, whatever the format. The run routes answer ".../results/export" and hand these here.
Reply exportCellResult(Store& store, const UploadSigner& signer, const RouteRequest& request);

} // namespace keldra::devserver
