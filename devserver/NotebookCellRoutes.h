#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;
class UploadSigner;
struct Reply;
struct RouteRequest;

// A notebook's cell operations and its build's restart.
// "/api/private/mobile/notebooks/{id}/cells": {"ops": [...]}, each op an object with an "op" of
// "insert", "update", "delete", "move", "view" or "restore", applied to the notebook shape's cells
// in one transaction: any refused op leaves every cell as it was. Update, delete, move and restore
// carry the stored revision, else 409 "conflict"; they raise the revision and `updatedAt`. An
// insert gets an order key after "afterId" (null: the top); "view" sets only "metadata.collapsed".
// The reply lists one written id per op, a new "cell_" id for an insert.
// ".../build/again": the asset's work summary gets a waiting "notebookBuild"; the reply is {}.
void addNotebookCellRoutes(Router& router, ShapeLog& shapes);

// A code cell's result exported by the result sheet: {"executionId", "ref", "format" "csv" or
// "parquet"}, else 400; the reply's "url" is a signed storage address of a fixed CSV text of the
// stand-in, whatever the format. The run routes answer ".../results/export" and hand these here.
Reply exportCellResult(Store& store, const UploadSigner& signer, const RouteRequest& request);

} // namespace keldra::devserver
