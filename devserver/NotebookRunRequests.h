#pragma once

namespace keldra::devserver {

class NotebookRuns;
class NotebookShapeRows;
class Router;

// "/api/private/mobile/notebooks/{assetId}/runs": {"kind", "cellIds"} queues a run whose manifest
// freezes the named cells as the notebook shape holds them ("cell" and "render": the cells named,
// at least one; "runAll" and "restartRunAll": every executable cell, by order key). A cell the
// notebook lacks is 404, another kind 400. The reply is {"runId"}.
void addNotebookRunRequestRoute(Router& router, const NotebookShapeRows& rows, NotebookRuns& runs);

} // namespace keldra::devserver
