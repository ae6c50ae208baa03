/*
 * Plays out a chat answer as a timed list of changes to Message rows. start() writes the question,
 * takes the next queued script, plans the answer's frames up front and sorts them by time.
 * writeDue() then writes those that have fallen due on now_, a clock that only advance() and
 * advanceToNextFrame() move. stop() drops the frames that remain, and with them their effects. A
 * background command's frames put a job into jobs_, which pollJob() carries to its finished
 * document and message. mutex_ guards the clock, answers, jobs and scripts; writeDue() and write()
 * rely on their caller holding it.
 */
#include "devserver/ChatAnswers.h"

#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/Store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using std::chrono::milliseconds;

// The gaps between rewrites and the code points each adds, cycled: uneven, and the same every run.
constexpr std::array<int, 8> rewriteGaps{30, 120, 55, 90, 40, 75, 110, 65};
constexpr std::array<std::size_t, 6> rewriteSizes{4, 9, 6, 12, 3, 8};
// Offsets from the answer's start: the first tool frame comes at 60 ms and the following ones 600
// ms apart, so a question without a command shows progress at 60 and 660 ms and starts writing
// from 1260 ms.
constexpr milliseconds toolPhaseStart{60};
constexpr milliseconds toolPhaseStep{600};
constexpr std::size_t topicLength = 60;
constexpr const char* combiningAcute = "\xCC\x81"; // U+0301

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a code point. In "é"
// (C3 A9), C3 masks to C0 and counts as a start, while A9 masks to 80 and does not.
bool isCodePointStart(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// At most `limit` code points of the trimmed text, an ellipsis marking a cut.
std::string shortTopic(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is empty or only whitespace has no first character to cut from, so the answers get
    // a neutral word to quote.
    if (first == std::string::npos)
        return "this";
    const std::string trimmedText = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::size_t points = 0;
    for (std::size_t i = 0; i < trimmedText.size(); ++i) {
        // The count is compared before it is raised, so the cut falls where the 61st code point
        // starts: 60 points stay whole, 61 become the first 60 and the ellipsis. Cutting at a
        // start byte keeps the result valid UTF-8.
        if (isCodePointStart(trimmedText[i]) && points++ == topicLength)
            return trimmedText.substr(0, i) + "\u2026";
    }
    return trimmedText;
}

bool isBackgroundCommand(const std::optional<std::string>& command)
{
    // An empty optional equals no string, so a question without a command is not a background one.
    return command == "draft" || command == "research";
}

// The built-in answers carry section tags, emoji (a skin tone and a joiner among them) and an accent
// written as a combining mark, the cases a client's text handling must survive.
std::string builtInAnswer(const ChatAnswers::Question& question)
{
    const std::string topic = shortTopic(question.text);
    if (question.command == "coding") {
        return "[REASONING]\nCodex read the code that bears on \u201c" + topic + "\u201d.\n[RESPONSE]\n"
            "Billing is computed in billing/Invoice.cpp:42 \U0001F9FE: Invoice::total() sums the lines, then applies "
            "the plan\u2019s discount (billing/Plan.cpp:88). Taxes come last, in billing/Tax.cpp:17; the re\u0301sume\u0301 "
            "of the rules sits beside it \U0001F469\U0001F3FD\u200D\U0001F4BB.";
    }
    if (question.command == "python") {
        return "[REASONING]\nThe data sits in your documents; a notebook on your Mac loads and charts it.\n[RESPONSE]\n"
            "The chart of \u201c" + topic + "\u201d is in the notebook \U0001F4C8: the numbers rise through the spring "
            "and dip in August. Re\u0301sume\u0301 of the run: three cells, no errors \u2705";
    }
    if (isBackgroundCommand(question.command)) {
        const std::string verb = question.command == "draft" ? "drafting" : "researching";
        return "[REASONING]\nThis takes a while, so it runs in the background.\n[RESPONSE]\nI started " + verb
            + " \u201c" + topic + "\u201d \U0001F4DD. It shows up in your documents when it is ready; keep chatting "
              "meanwhile. Cafe\u0301 break \u2615 while you wait?";
    }
    // Questions without a command, or with one not handled above, end here. Unless the topic
    // brings its own, the first combining accent is the one in the lunch's name, which is where
    // rewritesOf() makes its extra cut; the precomposed letter in "naïve" gets none.
    return "[REASONING]\nYou asked about \u201c" + topic + "\u201d. I read your recent memories and threads for what "
        "bears on it.\n[RESPONSE]\nHere is where \u201c" + topic + "\u201d stands \U0001F4CB\n\n"
        "- At the Cafe\u0301 Rive lunch, Dana \U0001F469\U0001F3FD\u200D\U0001F4BB agreed to own the next step.\n"
        "- The na\u00efve estimate was Friday; the team now says next Wednesday.\n"
        "- Open question: who signs the vendor contract? \U0001F91D\n\n"
        "Ask /catchup for everything that moved this week.";
}

// The text so far at each rewrite: a few code points more each time, never inside a code point, and
// once between a letter and the combining accent that belongs to it.
std::vector<std::string> rewritesOf(const std::string& text)
{
    // Cuts are byte offsets at which a code point starts. The sizes add up: the first cuts come
    // after 4, 13, 19, 31, 34 and 42 code points, then the cycle begins again with 46.
    std::vector<std::size_t> cuts;
    std::size_t points = 0;
    std::size_t next = rewriteSizes[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isCodePointStart(text[i]))
            continue;
        if (points == next) {
            cuts.push_back(i);
            next += rewriteSizes[cuts.size() % rewriteSizes.size()];
        }
        ++points;
    }
    // The extra cut sits right before the first combining accent, so one rewrite ends in the bare
    // letter and a later one puts the accent on it.
    if (const auto accent = text.find(combiningAcute); accent != std::string::npos)
        cuts.push_back(accent);
    // The accent's cut was appended last and may equal a regular one. Sorting keeps each rewrite
    // an extension of the one before, and removing the duplicate avoids writing the same text
    // twice.
    std::ranges::sort(cuts);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<std::string> rewrites;
    for (const std::size_t cut : cuts) {
        if (cut > 0)
            rewrites.push_back(text.substr(0, cut));
    }
    // The full text always closes the list, so the result is never empty, not even for an empty
    // text.
    rewrites.push_back(text);
    return rewrites;
}

// The payload of an answer row. The "model" key is left out, not set to null, when the question
// named no model.
ordered_json answerData(const std::string& response, const std::optional<std::string>& model)
{
    ordered_json data{{"type", "agentResponse"}, {"response", response}};
    if (model)
        data["model"] = *model;
    return data;
}

// A Python answer's plan and notebook card after `done` of `total` rewrites: the plan's steps finish
// one after another, money and time are spent as it goes, and the card is built at the end.
void addNotebookRun(ordered_json& data, std::size_t done, std::size_t total, const std::string& assetId,
    const std::string& title)
{
    static constexpr std::array<const char*, 3> steps{"Load the data", "Compute the series", "Draw the chart"};
    // With 5 of 10 rewrites done the share is 0.5 and finished is 1: the first step is "done", the
    // second "doing", the third "pending", with 0.25 USD and 45000 ms spent. A total of zero
    // counts as complete, which avoids the division.
    const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    const auto finished = static_cast<std::size_t>(share * steps.size());
    ordered_json plan = ordered_json::array();
    for (std::size_t i = 0; i < steps.size(); ++i)
        plan.push_back({{"text", steps[i]}, {"state", i < finished ? "done" : i == finished ? "doing" : "pending"}});
    // At the end finished is 3, one past the last step, so the index is clamped and the last step
    // stays named.
    data["agentProgress"] = {{"plan", plan}, {"step", steps[std::min(finished, steps.size() - 1)]},
        {"spentUsd", 0.05 + 0.4 * share}, {"budgetUsd", 2.0}, {"elapsedMs", 90000.0 * share},
        {"budgetMs", 600000.0}};
    data["notebookCard"] = {{"notebookAssetId", assetId}, {"title", title}, {"state", done >= total ? "done" : "running"}};
}

// Reads the form chatTimestamp() writes. All seven numbers must convert, or the result is empty
// and the caller skips the date.
std::optional<std::chrono::system_clock::time_point> parseTimestamp(const std::string& text)
{
    std::tm utc{};
    int millis = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
            &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &millis) != 7)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0. timegm() takes the fields as UTC, so the
    // machine's time zone does not shift the result.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return std::chrono::system_clock::from_time_t(timegm(&utc)) + milliseconds(millis);
}

// Rows hold dates in whole milliseconds. Rounding the clock down the same way lets it be compared
// with dates read back from rows.
std::chrono::system_clock::time_point toMillis(std::chrono::system_clock::time_point instant)
{
    return std::chrono::floor<milliseconds>(instant);
}

// Later than every message of the conversation, so that ordering by date keeps the question last.
std::chrono::system_clock::time_point questionTime(
    const ShapeLog& shapes, const std::string& userId, const std::string& conversationId,
    std::chrono::system_clock::time_point now)
{
    auto at = toMillis(now);
    const ShapeLog::Query query{userId, "Message", std::pair{std::string("conversationId"), conversationId}, {"date"}};
    for (const auto& operation : shapes.read(query, -1, 100000).operations) {
        const auto date = operation.value.find("date");
        if (date == operation.value.end() || !date->second)
            continue;
        // If the clock says 10:00:02.000 and the latest message is dated 10:00:02.500, the
        // question gets 10:00:02.501. An equal date is also moved on by 1 ms, so there is no tie.
        if (const auto parsed = parseTimestamp(*date->second))
            at = std::max(at, *parsed + milliseconds(1));
    }
    return at;
}

// A Message row with its full set of columns, the ones without a value set to null for the caller
// to fill in. Of the question, only the conversation and transcript ids are used.
ShapeLog::Row messageRow(const std::string& id, const ChatAnswers::Question& question, const std::string& type,
    const std::string& sender, const std::string& date)
{
    return {{"id", id}, {"type", type}, {"sender", sender}, {"date", date}, {"query", std::nullopt},
        {"conversationId", question.conversationId}, {"transcriptId", question.transcriptId}, {"data", std::nullopt},
        {"processingStatus", std::nullopt}, {"progress", std::nullopt}, {"createdAt", date}, {"updatedAt", date}};
}

void publishAsset(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& assetId,
    const std::string& conversationId, const std::string& title, const std::string& content,
    const std::string& at)
{
    storeAsset(store, userId, NewAsset{assetId, std::nullopt, std::nullopt, "document", title, content, at});
    // The shape row is taken from the store after saving, so it has the form of the user's other
    // asset rows. The conversation id is added to this copy just before it is published; if the
    // asset is not among the rows, nothing is published.
    for (ShapeLog::Row row : assetShapeRows(store, userId)) {
        if (row["id"] == assetId) {
            row["conversationId"] = conversationId;
            shapes.upsert(userId, "Asset", row);
            return;
        }
    }
}

} // namespace

std::string chatTimestamp(std::chrono::system_clock::time_point instant)
{
    // Rounding down rather than towards zero keeps the millisecond part between 0 and 999 before
    // 1970 too: 1 ms before the epoch gives second -1 and 999 ms, written as
    // 1969-12-31T23:59:59.999Z.
    const auto millis = std::chrono::floor<milliseconds>(instant);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(millis);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>((millis - seconds).count()));
    return text;
}

ChatAnswers::ChatAnswers(Store& store, ShapeLog& shapes, WallClock wallClock)
    : store_(store)
    , shapes_(shapes)
    , wallClock_(std::move(wallClock))
{
    // An empty clock is replaced here, so the other methods can call wallClock_ without a check.
    if (!wallClock_)
        wallClock_ = [] { return std::chrono::system_clock::now(); };
}

ChatAnswers::Started ChatAnswers::start(const Question& question)
{
    std::lock_guard lock(mutex_);
    // Each start() uses up at most one queued script, whoever asks; with none queued, the default
    // script means the built-in answer, no failure and no delay.
    const ChatAnswerScript script = scripts_.empty() ? ChatAnswerScript{} : scripts_.front();
    if (!scripts_.empty())
        scripts_.pop_front();

    const auto asked = questionTime(shapes_, question.userId, question.conversationId, wallClock_());
    const Started started{crypto::newId("msg-"), crypto::newId("msg-")};
    ShapeLog::Row questionRow = messageRow(started.userMessageId, question, "agentQuery", "user", chatTimestamp(asked));
    questionRow["query"] = question.text;
    questionRow["processingStatus"] = "done";
    shapes_.upsert(question.userId, "Message", questionRow);

    // The answer's time starts 1 ms after the question, so its row sorts behind it. startedAt is
    // on the internal clock and decides when frames fall due; wallStart is used only for the dates
    // written into rows.
    Answer answer{question.userId, question.conversationId, started.answerMessageId, now_, asked + milliseconds(1), {},
        {}, false, question.model};
    // The row appears at once, or late with whatever was written meanwhile.
    ShapeLog::Row answerRow = messageRow(answer.messageId, question, "agentResponse", "assistant", stamp(answer, {}));
    answerRow["data"] = answerData("", question.model).dump();
    answerRow["processingStatus"] = "processing";
    // This frame must be pushed first: scheduleRewrites() attaches the notebook's effect to the
    // front frame, which has to be the row's insert until the sort below.
    answer.frames.push_back(Frame{script.rowDelay, answer.messageId, answerRow, true, {}});
    const milliseconds writingStarts = scheduleToolPhase(answer, question);
    scheduleRewrites(answer, question, script, writingStarts);
    // Stable, so at equal times the insert stays ahead of changes to the row. A rowDelay of 500
    // moves it behind the tool frame at 60 ms, which write() then merges into it.
    std::ranges::stable_sort(answer.frames, {}, &Frame::at);

    answers_.push_back(std::move(answer));
    // With no row delay the insert is already due, so the answer's row is written before start()
    // returns.
    writeDue();
    return started;
}

// Dates follow the planned offset, not the moment of writing, so they are fixed when the frame is
// scheduled.
std::string ChatAnswers::stamp(const Answer& answer, milliseconds at)
{
    return chatTimestamp(answer.wallStart + at);
}

milliseconds ChatAnswers::scheduleToolPhase(Answer& answer, const Question& question)
{
    // The lambda holds `at` by reference and moves it on after each frame, so the value returned
    // is one step past the last frame. A coding answer has six frames, at 60 to 3060 ms, and
    // writing starts from 3660 ms.
    milliseconds at = toolPhaseStart;
    const auto progressFrame = [&](ordered_json progress) {
        answer.frames.push_back(Frame{at, answer.messageId,
            {{"progress", progress.dump()}, {"updatedAt", stamp(answer, at)}}, false, {}});
        at += toolPhaseStep;
    };
    if (question.command == "coding") {
        progressFrame({{"phase", "asking"}, {"toolName", "askCodex"}, {"stage", "waiting_for_computer"},
            {"workerLabel", question.workerLabel.value_or("your Mac")}});
        for (int answered = 0; answered <= 3; ++answered)
            progressFrame({{"phase", "asking"}, {"toolName", "askCodex"}, {"stage", "reading_code"}, {"asked", 3},
                {"answered", answered}});
        progressFrame({{"phase", "asking"}, {"toolName", "askCodex"}, {"stage", "writing"}});
        return at;
    }
    if (!isBackgroundCommand(question.command)) {
        progressFrame({{"phase", "searching"}, {"toolName", "getMemories"}});
        progressFrame({{"phase", "searching"}, {"toolName", "getThreads"}});
        return at;
    }

    progressFrame({{"phase", "starting"}, {"toolName", "startBackgroundJob"}});
    // The tool row names the job first and the document once it exists.
    const std::string toolRowId = crypto::newId("msg-");
    const std::string jobId = crypto::newId("job-");
    const std::string goal = shortTopic(question.text);
    ordered_json call{{"tool", "startBackgroundJob"}, {"toolCallId", crypto::newId("call-")},
        {"functionName", "startBackgroundJob"}, {"input", {{"kind", *question.command}, {"goal", goal}}},
        {"output", {{"jobId", jobId}}}, {"status", "running"}};
    // Holds `call` by reference and serializes it anew each time, so the second use below carries
    // the document's id and the "done" status set in between.
    const auto toolData = [&] { return ordered_json{{"type", "toolUse"}, {"toolUses", {call}}}.dump(); };
    ShapeLog::Row toolRow = messageRow(toolRowId, question, "toolUse", "assistant", stamp(answer, at));
    toolRow["data"] = toolData();
    const Job job{question.userId, question.conversationId, question.transcriptId, *question.command, goal,
        crypto::newId("asset-"), answer.wallStart + at, 0, {}};
    // The job exists only once this frame is written. An answer stopped earlier leaves no job, and
    // pollJob() finds nothing for the id.
    answer.frames.push_back(Frame{at, toolRowId, toolRow, true, [this, jobId, job] { jobs_[jobId] = job; }});
    at += toolPhaseStep;
    call["output"]["assetId"] = job.assetId;
    call["status"] = "done";
    // write() runs the effect before it changes the row, so the document is published by the time
    // the tool row names it.
    answer.frames.push_back(Frame{at, toolRowId, {{"data", toolData()}, {"updatedAt", stamp(answer, at)}}, false,
        [this, job, started = stamp(answer, at)] {
            const std::string title = jobTitle(job);
            publishAsset(store_, shapes_, job.userId, job.assetId, job.conversationId, title,
                "# " + title + "\n\nDrafting\u2026", started);
        }});
    return at + toolPhaseStep;
}

void ChatAnswers::scheduleRewrites(
    Answer& answer, const Question& question, const ChatAnswerScript& script, milliseconds at)
{
    const std::vector<std::string> rewrites = script.responses.empty() ? rewritesOf(builtInAnswer(question))
                                                                       : script.responses;
    // A Python answer builds a notebook while it writes.
    std::optional<std::pair<std::string, std::string>> notebook;
    if (question.command == "python") {
        notebook = std::pair{crypto::newId("asset-"), "Notebook: " + shortTopic(question.text)};
        // The front frame is still the row's insert, as the sort has not run. The notebook's asset
        // is therefore published just before the row that refers to it, also when that row comes
        // late.
        answer.frames.front().effect = [this, userId = question.userId, conversationId = question.conversationId,
                                           notebook, started = stamp(answer, {})] {
            publishAsset(store_, shapes_, userId, notebook->first, conversationId, notebook->second,
                "# " + notebook->second + "\n\nThree cells load, compute and chart the data.", started);
        };
    }
    // `done` counts the rewrites before this one: of three, the rewrites show 0/3, 1/3 and 2/3,
    // and only the closing frame reaches 3/3 and marks the notebook done.
    const auto payload = [&](const std::string& text, std::size_t done) {
        ordered_json data = answerData(text, question.model);
        if (notebook)
            addNotebookRun(data, done, rewrites.size(), notebook->first, notebook->second);
        return data.dump();
    };
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
        // The gap is added before the drop is checked, so leaving out a rewrite does not shift the
        // times of the others.
        at += milliseconds(rewriteGaps[i % rewriteGaps.size()]);
        if (script.droppedRewrites.contains(i))
            continue;
        ShapeLog::Row changes{{"data", payload(rewrites[i], i)}, {"updatedAt", stamp(answer, at)}};
        if (i == 0)
            changes["progress"] = ordered_json{{"phase", "writing"}}.dump();
        answer.frames.push_back(Frame{at, answer.messageId, std::move(changes), false, {}});
    }
    at += milliseconds(rewriteGaps[rewrites.size() % rewriteGaps.size()]);
    ShapeLog::Row end{{"updatedAt", stamp(answer, at)}};
    // A failed answer keeps the data of its last written rewrite and puts the error into progress.
    // A finished one clears progress and carries the whole text again, so it is complete even if
    // the last rewrite was dropped.
    if (script.failure) {
        end["processingStatus"] = "failed";
        end["progress"] = ordered_json{{"error", *script.failure}}.dump();
    } else {
        end["processingStatus"] = "done";
        end["progress"] = std::nullopt;
        end["data"] = payload(rewrites.empty() ? "" : rewrites.back(), rewrites.size());
    }
    answer.frames.push_back(Frame{at, answer.messageId, std::move(end), false, {}});
}

bool ChatAnswers::stop(const std::string& userId, const std::string& conversationId)
{
    std::lock_guard lock(mutex_);
    bool stopped = false;
    for (Answer& answer : answers_) {
        if (answer.userId != userId || answer.conversationId != conversationId)
            continue;
        // A row still to come appears already stopped.
        ShapeLog::Row row;
        // The pending insert frame holds all the columns, including changes already merged into
        // it. Without them a row that never appeared would be created from the few columns set
        // below.
        if (!answer.rowWritten) {
            for (const Frame& frame : answer.frames) {
                if (frame.insert && frame.rowId == answer.messageId)
                    row = frame.changes;
            }
        }
        row["id"] = answer.messageId;
        row["processingStatus"] = "done";
        row["progress"] = std::nullopt;
        // Parsing is told not to throw. If no data was written before the stop, the result is no
        // object and an empty answer takes its place.
        ordered_json data = ordered_json::parse(answer.lastData, nullptr, false);
        if (!data.is_object())
            data = answerData("", answer.model);
        if (data.contains("notebookCard") && data["notebookCard"].is_object())
            data["notebookCard"]["state"] = "stopped";
        row["data"] = data.dump();
        // The stop is dated by the time passed on the internal clock, in line with the stamps of
        // the frames already written.
        row["updatedAt"] = chatTimestamp(answer.wallStart + (now_ - answer.startedAt));
        if (answer.rowWritten)
            shapes_.update(userId, "Message", row);
        else
            shapes_.upsert(userId, "Message", row);
        // Dropping the frames also cancels their effects, and the empty list marks the answer for
        // removal below. A job already registered stays in jobs_ and can still be polled.
        answer.frames.clear();
        stopped = true;
    }
    std::erase_if(answers_, [](const Answer& answer) { return answer.frames.empty(); });
    return stopped;
}

std::size_t ChatAnswers::advance(milliseconds by)
{
    std::lock_guard lock(mutex_);
    // A negative step counts as zero, so the clock never runs backwards.
    now_ += std::max(by, milliseconds(0));
    return writeDue();
}

std::size_t ChatAnswers::advanceToNextFrame()
{
    std::lock_guard lock(mutex_);
    std::optional<milliseconds> next;
    for (const Answer& answer : answers_) {
        // Frames are sorted within an answer, so its front is its earliest. Adding startedAt puts
        // answers begun at different times on the same clock.
        if (!answer.frames.empty())
            next = std::min(next.value_or(milliseconds::max()), answer.startedAt + answer.frames.front().at);
    }
    if (next)
        now_ = std::max(now_, *next);
    return writeDue();
}

std::size_t ChatAnswers::running() const
{
    std::lock_guard lock(mutex_);
    // Finished and stopped answers are erased under the same lock that emptied them, so everything
    // left here still has frames to write.
    return answers_.size();
}

std::chrono::system_clock::time_point ChatAnswers::now() const
{
    // Takes no lock, because wallClock_ is not changed after construction. advance() does not
    // affect this time.
    return wallClock_();
}

void ChatAnswers::scriptNext(ChatAnswerScript script)
{
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
}

std::size_t ChatAnswers::writeDue()
{
    for (Answer& answer : answers_) {
        // Each answer writes all its due frames before the next answer's turn. The frame is moved
        // out and popped first, so that write() sees only later frames in the list.
        while (!answer.frames.empty() && answer.startedAt + answer.frames.front().at <= now_) {
            Frame frame = std::move(answer.frames.front());
            answer.frames.pop_front();
            write(answer, frame);
        }
    }
    std::erase_if(answers_, [](const Answer& answer) { return answer.frames.empty(); });
    return answers_.size();
}

void ChatAnswers::write(Answer& answer, Frame& frame)
{
    // Effects run while mutex_ is held. It is not recursive, so an effect must not call a public
    // method that locks it; those set here use only jobs_, the store and the shapes.
    if (frame.effect)
        frame.effect();
    const auto data = frame.changes.find("data");
    // Kept also while the row is still to come, so stop() can rebuild the text written so far.
    // Frames of the tool row, or without data, leave it alone.
    if (frame.rowId == answer.messageId && data != frame.changes.end() && data->second) {
        answer.lastData = *data->second;
    }
    if (frame.insert) {
        shapes_.upsert(answer.userId, "Message", frame.changes);
        if (frame.rowId == answer.messageId)
            answer.rowWritten = true;
        return;
    }
    if (frame.rowId == answer.messageId && !answer.rowWritten) {
        // Folded into the late row, which is still to be written.
        for (Frame& later : answer.frames) {
            if (later.insert && later.rowId == answer.messageId) {
                for (const auto& [column, value] : frame.changes)
                    later.changes[column] = value;
            }
        }
        return;
    }
    // Change frames hold only the columns that change, so the id is added here to name the row.
    ShapeLog::Row changes = frame.changes;
    changes["id"] = frame.rowId;
    shapes_.update(answer.userId, "Message", changes);
}

std::string ChatAnswers::jobTitle(const Job& job)
{
    return (job.kind == "draft" ? "Draft: " : "Research: ") + job.goal;
}

std::optional<ordered_json> ChatAnswers::pollJob(const std::string& userId, const std::string& jobId)
{
    std::lock_guard lock(mutex_);
    const auto found = jobs_.find(jobId);
    // Another user's job gives the same result as an unknown id.
    if (found == jobs_.end() || found->second.userId != userId)
        return std::nullopt;
    Job& job = found->second;
    constexpr int pollsToFinish = 3;
    // True on the third poll alone: polls goes 0, 1, 2, 3 and then stays at 3, where 3 + 1 no
    // longer matches. The document and the message are thus written once, however often the client
    // asks.
    const bool finishes = job.polls + 1 == pollsToFinish;
    job.polls = std::min(job.polls + 1, pollsToFinish);
    ordered_json status{{"jobId", jobId}, {"phase", job.polls < pollsToFinish ? "running" : "done"}, {"kind", job.kind},
        {"assetId", job.assetId}};
    if (job.polls < pollsToFinish)
        return status;

    const std::string title = jobTitle(job);
    if (finishes) {
        // The finish is dated at least 1 ms after the job's start, even if the wall clock has not
        // moved or lies behind the dates of the conversation.
        job.answeredAt = chatTimestamp(std::max(toMillis(wallClock_()), job.startedAt + milliseconds(1)));
        const std::string content = "# " + title + "\n\n## Summary\n\nWhat your record holds on " + job.goal
            + ", gathered from your memories, threads and documents.\n\n## Next steps\n\n- Review the open points\n"
              "- Share it with the team\n";
        publishAsset(store_, shapes_, userId, job.assetId, job.conversationId, title, content, job.answeredAt);
    }
    const std::string response = "Your document \u201c" + title + "\u201d is ready \u2705";
    // Derived from the job's id, so each later poll reports the message under the id its row was
    // written with; answeredAt is stored in the job to keep the date the same too.
    const std::string messageId = "msg-" + jobId;
    if (finishes) {
        ShapeLog::Row row = messageRow(messageId, Question{userId, job.conversationId, "", std::nullopt,
            job.transcriptId, std::nullopt, std::nullopt}, "agentResponse", "assistant", job.answeredAt);
        row["data"] = answerData(response, std::nullopt).dump();
        row["processingStatus"] = "done";
        shapes_.upsert(userId, "Message", row);
    }
    // Here "data" is a nested object, while the row's column holds the same payload as JSON text.
    status["message"] = {{"id", messageId}, {"type", "agentResponse"}, {"sender", "assistant"},
        {"content", response}, {"data", answerData(response, std::nullopt)}, {"date", job.answeredAt}};
    return status;
}

} // namespace keldra::devserver
