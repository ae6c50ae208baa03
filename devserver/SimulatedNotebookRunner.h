#pragma once

#include "devserver/NotebookRunRoutes.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>

namespace keldra::devserver {

class NotebookShapeRows;

// Answers queued notebook runs in place of a kernel, while none serves them: a code cell's
// execution ends "ok", a SQL cell's publishes a fixed small result and, in a "render" run, a cell
// gets a fixed chart drawing (light and dark SVG with labels, a PNG, a hover index). Each
// execution is at the revision the run froze, and every row reaches the notebook shapes at once.
// Off until turned on.
class SimulatedNotebookRunner {
public:
    explicit SimulatedNotebookRunner(NotebookShapeRows& rows);

    void setEnabled(bool enabled);
    bool enabled() const;

    // When on, writes the run's rows, records its execution reports and finishes it "done"; false
    // (the run untouched, left for a claim) when off.
    bool answer(NotebookRuns::Run& run);

    // The chart drawing a "render" run answers with: the output's MIME bundle at that revision.
    static nlohmann::ordered_json chartRenderBundle(std::int64_t revision);

private:
    static nlohmann::ordered_json runEntry(const NotebookRuns::Run& run, const nlohmann::ordered_json& entry, int sequence);

    NotebookShapeRows& rows_;
    std::atomic<bool> enabled_{false};
};

} // namespace keldra::devserver
