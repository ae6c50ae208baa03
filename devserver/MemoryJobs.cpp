/*
 * Plays summary and transcript jobs forward by hand: start() queues a job at step 0, and each
 * advance() moves the queued ones until they reach the end step. Both go through apply(), which
 * writes the memories row in one transaction and then passes the same change on to the shape row.
 * The finished content is fixed text whose sections depend on the capture type. The mutex covers
 * the job list and the scripted failures, and stays held while apply() works.
 */
#include "devserver/MemoryJobs.h"

#include "devserver/MemoryRows.h"
#include "devserver/Reply.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Steps 1 and 2 are the running ones and step 3 ends the job. jobProgress is indexed by step, so
// it needs an entry for every step below this one; entry 0 is not read, as a pending job has no
// progress.
constexpr int jobEndStep = 3;
constexpr int jobProgress[] = {0, 30, 70};
constexpr const char* defaultPack = "meeting-notes";
constexpr const char* jobSummaryText = "The team agreed on the plan and the owners of the next steps.";

// The sections each pack writes besides the standard ones; any other pack writes key takeaways.
const std::vector<std::string>& packSections(const std::string& captureType)
{
    // The lists are static, so the returned reference stays valid for the whole run.
    static const std::map<std::string, std::vector<std::string>> sections{
        {"meeting-notes", {"decisions", "discussion", "openQuestions"}},
        {"1-1-notes", {"updates", "feedback", "concerns", "nextTime"}},
        {"standup", {"updates", "blockers"}},
        {"user-interview", {"context", "problems", "currentWorkaround", "wouldValue", "surprises", "quotes"}},
        {"job-interview", {"questionsAndAnswers", "roleInsights", "theirNextSteps", "nextRoundPrep", "roleNeeds",
                              "strengths", "concerns", "openQuestions", "recommendation"}},
    };
    static const std::vector<std::string> others{"keyTakeaways"};
    const auto found = sections.find(captureType);
    return found == sections.end() ? others : found->second;
}

ordered_json writtenMinutes(const std::string& title, const std::string& captureType)
{
    ordered_json minutes{{"title", title}, {"summary", jobSummaryText},
        {"mainPoints", {"The plan is agreed", "Every next step has an owner"}},
        {"actionItems", {"Send the summary to everyone", "Book the follow-up meeting"}},
        {"followUp", {"Check progress next week"}}, {"sentiment", "positive"}};
    // The pack's sections sit beside the standard members here, each a list of one line; "standup"
    // adds "updates" and "blockers".
    for (const std::string& section : packSections(captureType))
        minutes[section] = ordered_json::array({"Written for " + section + " from the conversation."});
    return minutes;
}

ordered_json storedObject(const SQLite::Column& column)
{
    if (column.isNull())
        return ordered_json::object();
    auto value = ordered_json::parse(column.getString(), nullptr, false);
    // Unreadable text or JSON of another type also becomes an empty object, so the caller can set
    // members on it.
    return value.is_object() ? value : ordered_json::object();
}

// The transcript's segments as the raw caption lines a rebuild writes.
std::optional<std::string> captionLines(const SQLite::Column& output)
{
    const auto segments = output.isNull() ? ordered_json() : ordered_json::parse(output.getString(), nullptr, false);
    // No value makes the update in finishJob() keep the raw text already stored.
    if (!segments.is_array())
        return std::nullopt;
    // The qualification is needed: the function of the same name in this unnamed namespace hides
    // the outer one.
    return devserver::captionLines(segments);
}

const char* phaseOf(MemoryJobs::Kind kind)
{
    return kind == MemoryJobs::Kind::summary ? "summarizing" : "transcribing";
}

void setJobState(SQLite::Database& db, const MemoryJobs::Job& job, const std::string& state,
    const std::optional<std::string>& progress)
{
    const bool rebuild = job.kind == MemoryJobs::Kind::transcript;
    SQLite::Statement update(db,
        std::string("UPDATE memories SET processing_status = ?, progress = ?, updated_at = ?")
            + (rebuild ? ", status = ?" : "") + " WHERE id = ?");
    update.bind(1, state);
    bindOptional(update, 2, progress);
    update.bind(3, internetNow());
    // A rebuild has one more parameter, so the id is number 5 for it and number 4 for a summary. A
    // failed rebuild sets the status back to "done" as well; the failure shows in
    // processing_status.
    int next = 4;
    if (rebuild)
        update.bind(next++, state == "pending" || state == "processing" ? "processing" : "done");
    update.bind(next, job.memoryId);
    update.exec();
}

// Writes the finished job's results; answers the changed light columns of the shape row.
ShapeLog::Row finishJob(SQLite::Database& db, const MemoryJobs::Job& job)
{
    SQLite::Statement row(db,
        "SELECT coalesce(edited_title, title), capture_type, capture_inputs, meeting, output FROM memories WHERE id = ?");
    row.bind(1, job.memoryId);
    if (!row.executeStep())
        return {};
    // The job's own choice wins, then the memory's, then "meeting-notes".
    const std::string captureType = job.captureType.value_or(optionalText(row.getColumn(1)).value_or(defaultPack));
    const std::string inputs = job.captureInputs.value_or(row.getColumn(2).getString());
    const ordered_json minutes = writtenMinutes(row.getColumn(0).getString(), captureType);
    // The stored meeting is extended rather than replaced, so other members such as a calendar
    // link survive a new summary.
    ordered_json meeting = storedObject(row.getColumn(3));
    meeting["minutes"] = minutes;
    meeting["summaryPack"] = {{"id", captureType}, {"version", 1}, {"inputs", ordered_json::parse(inputs, nullptr, false)}};
    ordered_json summary{{"text", jobSummaryText}};
    for (const char* key : {"mainPoints", "actionItems", "followUp", "sentiment"})
        summary[key] = minutes[key];
    // The summary holds the pack's sections nested under "templateFields", while the minutes hold
    // the same lists at the top level.
    summary["templateFields"] = ordered_json::object();
    for (const std::string& section : packSections(captureType))
        summary["templateFields"][section] = minutes[section];
    const bool rebuild = job.kind == MemoryJobs::Kind::transcript;
    // The optional parts must stay in this order, since parameters are numbered by position: a
    // rebuild binds the caption lines as 5 and the id as 6, a summary binds the id as 5. Clearing
    // edited_output takes no parameter.
    SQLite::Statement update(db,
        std::string("UPDATE memories SET capture_type = ?, capture_inputs = ?, summary = ?, meeting = ?")
            + (rebuild ? ", raw_output = coalesce(?, raw_output)" : "")
            + (rebuild && job.overwriteEdits ? ", edited_output = NULL" : "") + " WHERE id = ?");
    update.bind(1, captureType);
    update.bind(2, inputs);
    update.bind(3, summary.dump());
    update.bind(4, meeting.dump());
    int next = 5;
    if (rebuild)
        bindOptional(update, next++, captionLines(row.getColumn(4)));
    update.bind(next, job.memoryId);
    update.exec();
    return {{"summary", jobSummaryText}, {"captureType", captureType}, {"captureInputs", inputs}};
}

} // namespace

MemoryJobs::MemoryJobs(Store& store, ShapeLog& shapes)
    : store_(store)
    , shapes_(shapes)
{
}

void MemoryJobs::start(Job job)
{
    std::lock_guard lock(mutex_);
    // Only a job of the same kind is replaced; a summary and a rebuild of one memory can run side
    // by side.
    std::erase_if(jobs_, [&](const Job& running) { return running.memoryId == job.memoryId && running.kind == job.kind; });
    job.step = 0;
    // The row is written before the job is queued, so a write that throws leaves no new job
    // behind.
    apply(job, std::nullopt);
    jobs_.push_back(std::move(job));
}

void MemoryJobs::failNext(const std::string& memoryId, std::string error)
{
    std::lock_guard lock(mutex_);
    // Failures are kept by memory, not by kind, and a second call before the first is used
    // replaces its error.
    failures_[memoryId] = std::move(error);
}

std::size_t MemoryJobs::advance()
{
    std::lock_guard lock(mutex_);
    for (Job& job : jobs_) {
        ++job.step;
        std::optional<std::string> failure;
        // A scripted failure waits until a job reaches its last step and is then used up. If two
        // jobs of the memory end in the same call, the earlier one in the list takes it.
        if (job.step == jobEndStep) {
            if (const auto found = failures_.find(job.memoryId); found != failures_.end()) {
                failure = found->second;
                failures_.erase(found);
            }
        }
        apply(job, failure);
    }
    // Ended jobs are removed after the loop, because erasing inside it would invalidate its
    // iterators.
    std::erase_if(jobs_, [](const Job& job) { return job.step >= jobEndStep; });
    return jobs_.size();
}

std::size_t MemoryJobs::running() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void MemoryJobs::apply(const Job& job, const std::optional<std::string>& failure)
{
    ShapeLog::Row changes = store_.withDatabase([&](SQLite::Database& db) {
        // An exception before commit() rolls everything back and also skips the mirroring below,
        // so the shape row does not show a step the database lacks.
        SQLite::Transaction transaction(db);
        ShapeLog::Row light;
        if (job.step == 0) {
            setJobState(db, job, "pending", std::nullopt);
            light = {{"processingStatus", "pending"}, {"progress", std::nullopt}};
        } else if (job.step < jobEndStep) {
            // The first step of a summary writes {"phase":"summarizing","pct":30}.
            const std::string progress = ordered_json{{"phase", phaseOf(job.kind)}, {"pct", jobProgress[job.step]}}.dump();
            setJobState(db, job, "processing", progress);
            light = {{"processingStatus", "processing"}, {"progress", progress}};
        } else if (failure) {
            const std::string progress = ordered_json{{"error", *failure}}.dump();
            setJobState(db, job, "failed", progress);
            light = {{"processingStatus", "failed"}, {"progress", progress}};
        } else {
            setJobState(db, job, "done", std::nullopt);
            // finishJob() replaces the whole light row, so the state columns have to be added
            // after it. It gives an empty row when the memory is gone.
            light = finishJob(db, job);
            light["processingStatus"] = "done";
            light["progress"] = std::nullopt;
        }
        if (job.kind == Kind::transcript)
            light["status"] = job.step < jobEndStep ? "processing" : "done";
        transaction.commit();
        return light;
    });
    mirrorMemoryChange(store_, shapes_, job.userId, job.memoryId, std::move(changes));
}

} // namespace keldra::devserver
