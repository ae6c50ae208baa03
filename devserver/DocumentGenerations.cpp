/*
 * Writes documents step by step, so that clients can watch them grow. A run is held in memory by
 * asset id, and each advance moves the running ones one step, storing the text so far and the new
 * status in the asset's row. Waiters sleep on a condition variable until a run's progress differs
 * from what they last saw. One mutex guards the runs, the scripted replies and the fault. It stays
 * locked during the writes of a step, so those must not call back into this class.
 */
#include "devserver/DocumentGenerations.h"

#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

DocumentGenerations::DocumentGenerations(Store& store, ShapeLog& shapes)
    : store_(store)
    , shapes_(shapes)
{
}

void DocumentGenerations::start(const std::string& userId, NewAsset asset, std::vector<std::string> paragraphs,
    std::vector<std::string> progressScript)
{
    asset.content.clear();
    asset.status = "pending";
    // The row is stored before the run is registered: writeNext takes a missing row for a failed
    // one and would stop the run at its first step.
    storeAsset(store_, userId, asset);
    publishAsset(store_, shapes_, userId, asset.id);
    std::lock_guard lock(mutex_);
    Run& run = runs_[asset.id];
    // Replaces an earlier run of the same asset whole, with its text, progress and pending
    // failure.
    run = Run{userId, std::move(paragraphs), std::move(progressScript), {}, {}};
    run.progress.total = run.paragraphs.size();
    changed_.notify_all();
}

// Takes one step, with the mutex held by advance. The order decides which step wins: a cancelled
// row, then a scripted failure, then the next progress text, then the next paragraph.
void DocumentGenerations::writeNext(const std::string& assetId, Run& run)
{
    // A run cancelled through the routes ends where it is.
    if (assetStatus(store_, run.userId, assetId).value_or("failed") == "failed") {
        // A row that no longer exists ends the run in the same way, and nothing is written to it.
        run.progress.state = State::stopped;
        return;
    }
    Progress& progress = run.progress;
    if (run.failure) {
        // Keeps the text written so far; only the status and the progress change.
        writeAssetRun(store_, shapes_, run.userId, assetId, run.text, "failed",
            nlohmann::ordered_json{{"phase", "failed"}, {"error", *run.failure}}.dump());
        progress.state = State::stopped;
        return;
    }
    if (!run.progressScript.empty()) {
        writeAssetRun(store_, shapes_, run.userId, assetId, run.text, "processing", run.progressScript.front());
        run.progressScript.erase(run.progressScript.begin());
        // Counted so that a step without a new paragraph still makes the progress differ and wakes
        // waitForChange.
        ++progress.reported;
        return;
    }
    if (progress.written < progress.total)
        run.text += (run.text.empty() ? "" : "\n\n") + run.paragraphs[progress.written++];
    // A document without paragraphs is done at its first writing step, with empty text.
    const bool done = progress.written == progress.total;
    // Whole percent, rounded down: of three paragraphs the first gives 33 and the second 66. The
    // third ends the run, which stores no progress. The test for 0 avoids a division by zero.
    const auto pct = static_cast<int>(progress.total == 0 ? 100 : progress.written * 100 / progress.total);
    writeAssetRun(store_, shapes_, run.userId, assetId, run.text, done ? "done" : "processing",
        done ? std::nullopt : std::optional<std::string>(nlohmann::ordered_json{{"phase", "writing"}, {"pct", pct}}.dump()));
    if (done)
        progress.state = State::done;
}

std::size_t DocumentGenerations::advance()
{
    std::lock_guard lock(mutex_);
    std::size_t running = 0;
    for (auto& [assetId, run] : runs_) {
        if (run.progress.state != State::writing)
            continue;
        writeNext(assetId, run);
        // Counted after the step, so a run that ended in it is left out and finish needs no extra
        // round.
        running += run.progress.state == State::writing ? 1 : 0;
    }
    changed_.notify_all();
    return running;
}

void DocumentGenerations::finish()
{
    // Each round uses up a progress text or a paragraph: two texts and three paragraphs take five
    // rounds. The lock is free between rounds, so other calls can come in.
    while (advance() > 0) {
    }
}

void DocumentGenerations::stop(const std::string& assetId)
{
    std::lock_guard lock(mutex_);
    const auto run = runs_.find(assetId);
    // A run already done keeps that state. The asset's row is not touched here.
    if (run != runs_.end() && run->second.progress.state == State::writing) {
        run->second.progress.state = State::stopped;
        changed_.notify_all();
    }
}

void DocumentGenerations::failRun(const std::string& assetId, std::string error)
{
    std::lock_guard lock(mutex_);
    const auto run = runs_.find(assetId);
    // Takes effect at the next step, and only if the run is still being written, since advance
    // passes over ended runs.
    if (run != runs_.end())
        run->second.failure = std::move(error);
}

void DocumentGenerations::scriptProgress(const std::string& assetId, std::vector<std::string> progressScript)
{
    std::lock_guard lock(mutex_);
    if (const auto run = runs_.find(assetId); run != runs_.end())
        run->second.progressScript = std::move(progressScript);
}

std::optional<DocumentGenerations::Progress> DocumentGenerations::progress(const std::string& assetId) const
{
    std::lock_guard lock(mutex_);
    const auto run = runs_.find(assetId);
    return run == runs_.end() ? std::nullopt : std::optional<Progress>(run->second.progress);
}

std::optional<DocumentGenerations::Progress> DocumentGenerations::waitForChange(
    const std::string& assetId, const Progress& seen, std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(mutex_);
    // Looks the run up anew each time, because start may replace it during the wait. It expects
    // the mutex to be held.
    const auto current = [&]() -> std::optional<Progress> {
        const auto run = runs_.find(assetId);
        return run == runs_.end() ? std::nullopt : std::optional<Progress>(run->second.progress);
    };
    // An unknown asset gives nullopt, which differs from any progress seen, so the call returns at
    // once. After close it does not wait either, until open is called.
    changed_.wait_until(lock, deadline, [&] { return closed_ || current() != seen; });
    return current();
}

void DocumentGenerations::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void DocumentGenerations::open()
{
    std::lock_guard lock(mutex_);
    closed_ = false;
}

void DocumentGenerations::scriptCodebaseRun(const std::string& assetId, std::vector<ScriptedReply> replies)
{
    std::lock_guard lock(mutex_);
    // Replaces replies not yet taken instead of adding to them.
    codebaseRuns_[assetId] = std::move(replies);
}

std::optional<ScriptedReply> DocumentGenerations::takeCodebaseRun(const std::string& assetId)
{
    std::lock_guard lock(mutex_);
    const auto found = codebaseRuns_.find(assetId);
    // A list that is used up counts like one never scripted, and the caller gives its own answer.
    if (found == codebaseRuns_.end() || found->second.empty())
        return std::nullopt;
    ScriptedReply reply = std::move(found->second.front());
    found->second.erase(found->second.begin());
    return reply;
}

void DocumentGenerations::scriptFault(GenerationFault fault)
{
    std::lock_guard lock(mutex_);
    fault_ = std::move(fault);
}

std::optional<GenerationFault> DocumentGenerations::takeFault()
{
    std::lock_guard lock(mutex_);
    // Reads and clears the fault under one lock, so it strikes a single generation.
    return std::exchange(fault_, std::nullopt);
}

} // namespace keldra::devserver
