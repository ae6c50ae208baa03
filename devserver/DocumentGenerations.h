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

// One scripted answer: its status and JSON body.
struct ScriptedReply {
    int status = 200;
    std::string body;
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
        // Scripted progress reports written so far.
        std::size_t reported = 0;
        State state = State::writing;
        bool operator==(const Progress&) const = default;
    };

    DocumentGenerations(Store& store, ShapeLog& shapes);

    // The progress texts, if any, are written one a step before the first paragraph.
    void start(const std::string& userId, NewAsset asset, std::vector<std::string> paragraphs,
        std::vector<std::string> progressScript = {});
    // Replaces what is left of the run's progress script.
    void scriptProgress(const std::string& assetId, std::vector<std::string> progressScript);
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

    // The next answers of an asset's codebase-run status, one per request, before its own.
    void scriptCodebaseRun(const std::string& assetId, std::vector<ScriptedReply> replies);
    std::optional<ScriptedReply> takeCodebaseRun(const std::string& assetId);

    void scriptFault(GenerationFault fault);
    std::optional<GenerationFault> takeFault();

private:
    struct Run {
        std::string userId;
        std::vector<std::string> paragraphs;
        std::vector<std::string> progressScript;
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
    std::map<std::string, std::vector<ScriptedReply>> codebaseRuns_;
    bool closed_ = false;
};

} // namespace keldra::devserver
