#pragma once

#include "devserver/DocumentRoutes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class ShapeLog;
class Store;

// How the next generation's event stream misbehaves: the backend refuses it with an "error" event
// instead of "started", the stream ends before "started" (the document is written all the same),
// or a line longer than a client reads comes before "started" (likewise), or the writing starts and
// then fails: the row ends "failed" with the message as its progress's error.
struct GenerationFault {
    enum class Kind { errorEvent, endBeforeStarted, longLine, failedRow };
    Kind kind = Kind::errorEvent;
    std::string message = "The writer is not available right now.";
    std::string code = "WRITER_UNAVAILABLE";
};

// The documents being written: each run stores its asset "pending" and empty, then every step
// writes one more paragraph ("processing") until the whole text is there ("done"). A stopped run
// keeps what it wrote. Thread-safe.
class DocumentGenerations {
public:
    enum class State { writing, done, stopped };
    struct Progress {
        std::size_t written = 0;
        std::size_t total = 0;
        State state = State::writing;
        bool operator==(const Progress&) const = default;
    };

    DocumentGenerations(Store& store, ShapeLog& shapes);

    void start(const std::string& userId, NewAsset asset, std::vector<std::string> paragraphs);
    // Writes one more paragraph of every run; answers how many still run.
    std::size_t advance();
    void finish();
    void stop(const std::string& assetId);
    // The run's next step fails it instead of writing.
    void failRun(const std::string& assetId, std::string error);
    std::optional<Progress> progress(const std::string& assetId) const;
    // Waits until the run's progress differs from `seen`, the deadline passes or close() is called.
    std::optional<Progress> waitForChange(const std::string& assetId, const Progress& seen,
        std::chrono::steady_clock::time_point deadline) const;
    void close();
    void open();

    void scriptFault(GenerationFault fault);
    std::optional<GenerationFault> takeFault();

private:
    struct Run {
        std::string userId;
        std::vector<std::string> paragraphs;
        std::string text;
        Progress progress;
        std::optional<std::string> failure;
    };

    void writeNext(const std::string& assetId, Run& run);

    Store& store_;
    ShapeLog& shapes_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Run> runs_;
    std::optional<GenerationFault> fault_;
    bool closed_ = false;
};

} // namespace keldra::devserver
