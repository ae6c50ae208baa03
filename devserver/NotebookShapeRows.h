#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// The notebook tables of the shape service as the stand-in's notebook routes write them: cells,
// kernel sessions, runs, executions with their outputs and published results. Every notebook write
// of the stand-in goes through here, so that a synced client sees it in its local rows.
class NotebookShapeRows {
public:
    explicit NotebookShapeRows(ShapeLog& shapes) : shapes_(shapes) {}

    // The live rows of one notebook in a table, in the order they were last written.
    std::vector<ShapeLog::Row> rows(const std::string& userId, const std::string& table, const std::string& assetId) const;
    // The notebook's live cells, ascending by order key.
    std::vector<ShapeLog::Row> cells(const std::string& userId, const std::string& assetId) const;

    // A new cell after the cell `afterId` (at the top for none, at the end when `atEnd`); answers its id.
    std::string insertCell(const std::string& userId, const std::string& assetId, const std::optional<std::string>& afterId,
                           bool atEnd, const std::string& kind, const std::string& source);
    // Whole cell rows, in one transaction.
    void writeCells(const std::string& userId, const std::vector<ShapeLog::Row>& cells);
    // The order key that puts a cell after `afterId` (at the top for none) among the notebook's cells.
    std::string orderKeyAfter(const std::string& userId, const std::string& assetId,
                              const std::optional<std::string>& afterId, const std::string& movingId = {}) const;

    void sessionStarted(const std::string& userId, const std::string& assetId, const std::string& sessionId,
                        const std::string& deviceId, const std::string& imageDigest);
    void sessionEnded(const std::string& userId, const std::string& sessionId, const std::string& reason);

    void runQueued(const std::string& userId, const std::string& assetId, const std::string& runId,
                   const std::string& kind, const nlohmann::ordered_json& manifest);
    void runClaimed(const std::string& userId, const std::string& runId, const std::string& attemptId);
    void runFinished(const std::string& userId, const std::string& runId, const std::string& status);
    // One executed cell of a run, as the run loop reports it: the cell is found by its order in the
    // run's manifest; its outputs and results become rows of their own. Answers the execution's id.
    std::string execution(const std::string& userId, const std::string& assetId, const std::string& runId,
                          const nlohmann::ordered_json& manifest, const std::optional<std::string>& sessionId,
                          const nlohmann::ordered_json& report);

    // The rows of one output (the run loop's output row form, also that of an imported notebook).
    void output(const std::string& userId, const std::string& assetId, const std::string& executionId,
                const std::string& cellId, const nlohmann::ordered_json& output);

private:
    ShapeLog& shapes_;
};

// A text ordered strictly between the two (code point order): after `before` (none: the start)
// and before `after` (empty: the end). Keys made here never end in "0", so one always fits.
std::string orderKeyBetween(const std::string& before, const std::string& after);

} // namespace keldra::devserver
