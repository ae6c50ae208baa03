#pragma once

namespace keldra::devserver {

class NotebookRuns;
class Router;
class ShapeLog;

// "/api/private/mobile/notebooks/{assetId}/runs": {"kind", "cellIds"} queues a run whose manifest
// freezes the named cells as the notebook shape holds them ("cell" and "render": the cells named,
// at least one; "runAll" and "restartRunAll": every executable cell, by order key). A cell the
// notebook lacks is 404, another kind 400. The run's row reaches the notebook shape as "queued"
// unless the simulated runner has answered it already; the reply is {"runId"}.
void addNotebookRunRequestRoute(Router& router, ShapeLog& shapes, NotebookRuns& runs);

} // namespace keldra::devserver
