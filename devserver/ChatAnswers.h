#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keldra::devserver {

class Store;

// How the next answer goes instead of the built-in one.
struct ChatAnswerScript {
    // The whole answer text of each rewrite, in order; the built-in answer when empty.
    std::vector<std::string> responses;
    // Ends the answer "failed" with this error after its last rewrite.
    std::optional<std::string> failure;
    // Rewrites, by their index, that never reach the row; the next one carries the whole text anyway.
    std::set<std::size_t> droppedRewrites;
    // The answer's row appears only this long after the request, with everything written meanwhile.
    std::chrono::milliseconds rowDelay{0};
};

// The answers the stand-in writes for chat requests, on a clock of its own. An answer is a fixed
// list of frames: the tool phase (the row's "progress" names the tool, Codex reports its stages, a
// background skill adds a tool row), then the whole text so far rewritten into the row's
// data.response every 30–120 ms, then "done" or "failed"; a Python answer's payload also carries the
// agent's plan and the card of the notebook it builds. Each frame is one change of one shape row.
// Background jobs that answers start move one phase per status poll. Thread-safe.
class ChatAnswers {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    struct Question {
        std::string userId;
        std::string conversationId;
        std::string text;
        std::optional<std::string> command;
        std::optional<std::string> transcriptId;
        std::optional<std::string> model;
        std::optional<std::string> workerLabel; // the Mac that answers a coding question
    };

    struct Started {
        std::string userMessageId;
        std::string answerMessageId;
    };

    ChatAnswers(Store& store, ShapeLog& shapes, WallClock wallClock);

    // Writes the user's row and the answer's row ("processing"), unless the row was scripted to
    // come late, and schedules the answer's frames.
    Started start(const Question& question);
    // Ends the conversation's running answers "done" with the text written so far; false when none runs.
    bool stop(const std::string& userId, const std::string& conversationId);

    // Moves the clock on and writes every frame that fell due, in order; returns how many answers
    // still run.
    std::size_t advance(std::chrono::milliseconds by);
    // Moves the clock to the next frame of any answer and writes it (and any due with it).
    std::size_t advanceToNextFrame();
    std::size_t running() const;
    // The wall time the answers' rows are dated from.
    std::chrono::system_clock::time_point now() const;
    // The next answer follows the script.
    void scriptNext(ChatAnswerScript script);

    // The job's status after this poll moved it one phase: "running", "running", then "done" for
    // good. The finished job fills its document and leaves an answer in the conversation. None for
    // a job the user does not have.
    std::optional<nlohmann::ordered_json> pollJob(const std::string& userId, const std::string& jobId);

private:
    struct Frame {
        std::chrono::milliseconds at{0}; // from the answer's start
        std::string rowId;               // the Message row the frame changes
        ShapeLog::Row changes;
        bool insert = false;             // a new row rather than a change of a live one
        std::function<void()> effect;    // work done with the frame (the document a draft starts)
    };

    struct Answer {
        std::string userId;
        std::string conversationId;
        std::string messageId;
        std::chrono::milliseconds startedAt{0};
        std::chrono::system_clock::time_point wallStart;
        std::deque<Frame> frames;
        std::string lastData; // the data the row holds now, as JSON text
        bool rowWritten = false;
        std::optional<std::string> model;
    };

    struct Job {
        std::string userId;
        std::string conversationId;
        std::optional<std::string> transcriptId;
        std::string kind;
        std::string goal;
        std::string assetId;
        std::chrono::system_clock::time_point startedAt;
        int polls = 0;
        std::string answeredAt; // when the job finished
    };

    static std::string stamp(const Answer& answer, std::chrono::milliseconds at);
    static std::string jobTitle(const Job& job);
    // Schedules the tool phase of the command's answer; returns when the writing starts.
    std::chrono::milliseconds scheduleToolPhase(Answer& answer, const Question& question);
    // Schedules the rewrites of the text and the end, "done" or "failed".
    void scheduleRewrites(Answer& answer, const Question& question, const ChatAnswerScript& script,
        std::chrono::milliseconds at);
    std::size_t writeDue();
    void write(Answer& answer, Frame& frame);

    Store& store_;
    ShapeLog& shapes_;
    WallClock wallClock_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds now_{0};
    std::vector<Answer> answers_;
    std::map<std::string, Job> jobs_;
    std::deque<ChatAnswerScript> scripts_;
};

// A fixed-width internet date-time in UTC with milliseconds: "2025-01-03T10:30:00.000Z".
std::string chatTimestamp(std::chrono::system_clock::time_point instant);

} // namespace keldra::devserver
