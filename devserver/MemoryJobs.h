#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class ShapeLog;
class Store;

// The summaries and transcript rebuilds the stand-in runs for memories, on its own clock: each
// advance() moves every job one step, "pending" (as it starts) → "processing" at 30 % → "processing"
// at 70 % → "done", or "failed" where a failure was scripted. Every step writes the memory's row
// and reaches its shape row with the "processingStatus" and "progress" ({"phase", "pct"}, or
// {"error"} once failed) the program follows. A rebuild also writes a new summary. Thread-safe.
class MemoryJobs {
public:
    enum class Kind { summary, transcript };

    struct Job {
        Kind kind = Kind::summary;
        std::string userId;
        std::string memoryId;
        std::optional<std::string> captureType;   // a summary's pack; the memory's own when none
        std::optional<std::string> captureInputs; // a summary's inputs (JSON); the memory's own when none
        bool overwriteEdits = false;               // a rebuild may drop the user's edited transcript
        int step = 0;
    };

    MemoryJobs(Store& store, ShapeLog& shapes);

    // Marks the memory's row "pending" before it returns. A job of the same kind already running for
    // the memory gives way to it.
    void start(Job job);
    // The next job of the memory to end fails with this error.
    void failNext(const std::string& memoryId, std::string error);
    // Moves every job one step; returns how many still run.
    std::size_t advance();
    std::size_t running() const;

private:
    void apply(const Job& job, const std::optional<std::string>& failure);

    Store& store_;
    ShapeLog& shapes_;
    mutable std::mutex mutex_;
    std::vector<Job> jobs_;
    std::map<std::string, std::string> failures_;
};

} // namespace keldra::devserver
