/*
 * Runs the generation of a plan and saves the user's header edits. A run first asks the backend
 * for a finished plan, then triggers generation in the background and learns the outcome
 * elsewhere: by polling the backend when there is no database, otherwise from the task's status.
 * With a status to follow, isGenerating_ stays true after generatePlan returns, until
 * handleStatusChange meets "done" or "failed". Header saves work through the pending set, which
 * shields a field's text from server headers while its save is open.
 */
#include "tasks/TaskPlanViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/models/PlanHeaderEdits.h"
#include "api/models/WorkflowProgressData.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/JsonCoder.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ProcessingStatusObserver.h"
#include "tasks/TaskPlanSample.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

using namespace std::chrono_literals;

namespace {

void printGeneration(const QString& line)
{
    printLine(lcApp, QtInfoMsg, QStringLiteral("[TaskPlanVM] ") + line);
}

// Text that raises DecodingError gives std::nullopt, so unreadable progress does not stop the
// handling of the status that came with it.
std::optional<WorkflowProgressData> progressData(const QString& text)
{
    try {
        return json::JsonCoder<WorkflowProgressData>::decode(json::parse(text.toUtf8()));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The trigger holds values only: it may reach the backend after the model is gone.
void triggerGeneration(std::shared_ptr<APIClient> client, QString taskId, std::optional<QString> threadId)
{
    detach([client = std::move(client), taskId = std::move(taskId), threadId = std::move(threadId)]() -> QCoro::Task<void> {
        try {
            co_await DocumentEndpoints(*client).generateTaskPlan(taskId, threadId);
        } catch (...) {
            // A failure is just logged, because the outcome is judged by the status or by polling,
            // not by this request.
            printGeneration(QStringLiteral("Trigger POST failed (may already be running): ") + describe(std::current_exception()));
        }
    }, QStringLiteral("TaskPlanViewModel"));
}

} // namespace

// Takes the token of the current source, so cancelLoad() also reaches a run the user started
// directly.
QCoro::Task<void> TaskPlanViewModel::generatePlan()
{
    return generatePlan(loadStop_.get_token());
}

QCoro::Task<void> TaskPlanViewModel::generatePlan(std::stop_token stop)
{
    const Bound bound(this);
    if (!apiClient_) {
        co_await bound(generateSamplePlan(stop));
        co_return;
    }
    setGenerating(true);
    setError(std::nullopt);
    setStep(std::nullopt);
    // Asked before the trigger, so a plan the backend already holds is shown without starting
    // another generation.
    if (co_await bound(loadPlanFromAPI())) {
        setGenerating(false);
        co_return;
    }
    triggerGeneration(apiClient_, taskId_, threadId_);
    if (!database_) {
        co_await bound(waitThroughBackend(stop));
        co_return;
    }
    const std::optional<QString> status = co_await bound(readTaskStatus());
    // An empty status equals neither text, so a missing row or a failed read ends in the last
    // branch and is followed like a run in progress.
    if (status == QStringLiteral("done")) {
        co_await bound(finishGenerationAfterDone(stop));
    } else if (status == QStringLiteral("failed")) {
        // Stored without a signal of its own, ahead of the setters whose stateChanged lets
        // listeners read it.
        noTranscript_ = false;
        setError(QStringLiteral("Plan generation previously failed. Try again."));
        setGenerating(false);
    } else {
        followStatus();
    }
}

// Needs a database. A missing row, a column that is not text and a failed read all give
// std::nullopt.
QCoro::Task<std::optional<QString>> TaskPlanViewModel::readTaskStatus()
{
    auto reading = database_->dbQueue()->readAsync([taskId = taskId_](SQLite::Database& db) -> std::optional<QString> {
        SQLite::Statement select(db, "SELECT processingStatus FROM task WHERE id = ?");
        select.bind(1, taskId.toStdString());
        if (!select.executeStep() || !select.getColumn(0).isText())
            return std::nullopt;
        return QString::fromStdString(select.getColumn(0).getString());
    });
    std::optional<std::optional<QString>> status;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(std::move(reading), status, failure));
    co_return status.value_or(std::nullopt);
}

// A cancelled wait ends without a word: the load that replaced it tells what became of the plan.
QCoro::Task<void> TaskPlanViewModel::waitThroughBackend(std::stop_token stop)
{
    const Bound bound(this);
    // Each round pauses before it asks, so ten rounds take at least ten seconds plus the time of
    // the requests.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (stop.stop_requested())
            co_return;
        co_await pause(1s);
        if (co_await bound(loadPlanFromAPI())) {
            setGenerating(false);
            co_return;
        }
        printGeneration(QStringLiteral("Waiting for generated plan via API (attempt %1/10)").arg(attempt));
    }
    setError(QStringLiteral("Local sync unavailable"));
    setGenerating(false);
}

void TaskPlanViewModel::followStatus()
{
    // The observer of an earlier run is stopped before it is replaced, so one run at a time
    // reports here.
    if (statusObserver_)
        statusObserver_->stop();
    statusObserver_ = std::make_unique<ProcessingStatusObserver>(database_, QStringLiteral("task"));
    // The model owns the observer, so no call of it outlives the model.
    statusObserver_->start(taskId_, [this](ProcessingStatusChange change) { return handleStatusChange(std::move(change)); });
}

// A status other than "done" or "failed" only updates the step text, and the observer keeps
// running.
QCoro::Task<void> TaskPlanViewModel::handleStatusChange(ProcessingStatusChange change)
{
    if (change.progress) {
        if (const auto progress = progressData(*change.progress))
            setStep(progress->phase);
    }
    if (change.status == QStringLiteral("done")) {
        statusObserver_->stop();
        setStep(std::nullopt);
        // Detached, so the handler returns to the observer at once instead of waiting through the
        // retries, whose pauses alone can take 2.5 seconds.
        detach(this, [this, stop = loadStop_.get_token()](Bound bound) { return bound(finishGenerationAfterDone(stop)); },
               QStringLiteral("TaskPlanViewModel"));
    } else if (change.status == QStringLiteral("failed")) {
        statusObserver_->stop();
        // Without progress an empty JSON object is decoded instead, and the general message serves
        // if no error text comes out of it.
        const auto progress = progressData(change.progress.value_or(QStringLiteral("{}")));
        const QString message = progress && progress->error ? *progress->error : QStringLiteral("Plan generation failed");
        // Lowercased so that "No transcript" and "no transcript" both match. A missing transcript
        // becomes a flag of its own and leaves error_ as it was.
        const QString lower = message.toLower();
        if (lower.contains(QStringLiteral("no associated transcript")) || lower.contains(QStringLiteral("no transcript"))) {
            noTranscript_ = true;
            emit stateChanged();
        } else {
            setError(message);
        }
        setGenerating(false);
    }
    co_return;
}

// "done" can reach this device before the plan row does, hence the retries. The generating state
// is cleared on each path through here, with or without a plan.
QCoro::Task<void> TaskPlanViewModel::finishGenerationAfterDone(std::stop_token stop)
{
    const Bound bound(this);
    co_await bound(waitForPlanAsset(6, 500ms, stop));
    if (!plan_)
        co_await bound(loadPlanFromAPI());
    setGenerating(false);
}

// The last attempt is not followed by a pause: 6 attempts at 500 ms mean 5 pauses, or 2.5 seconds.
// The stop token is checked after the read, so at least one read takes place, and a stopped wait
// returns without an error text.
QCoro::Task<void> TaskPlanViewModel::waitForPlanAsset(int attempts, std::chrono::milliseconds interval,
                                                       std::stop_token stop)
{
    const Bound bound(this);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        co_await bound(loadPlanFromLocalDB());
        if (plan_ || stop.stop_requested())
            co_return;
        if (attempt < attempts) {
            printGeneration(QStringLiteral("Plan asset not yet synced (attempt %1/%2), retrying...").arg(attempt).arg(attempts));
            co_await pause(interval);
        }
    }
    printGeneration(QStringLiteral("Plan asset not found after %1 attempts for task %2").arg(attempts).arg(taskId_));
    if (!co_await bound(loadPlanFromAPI()))
        setError(QStringLiteral("Plan completed but not yet available. Pull to refresh."));
}

QCoro::Task<void> TaskPlanViewModel::generateSamplePlan(std::stop_token stop)
{
    setGenerating(true);
    setError(std::nullopt);
    co_await pause(1200ms);
    // A stop during the pause drops the sample, but the generating state is still cleared below.
    if (!stop.stop_requested())
        applyPlan(sampleTaskPlan(taskId_, taskTitle_, clock_->now()));
    setGenerating(false);
}

// "  x " is stored as "x". Text of blanks alone is refused for context and importance, while
// costOfInaction may be emptied. The field is marked pending before the save is awaited, so a plan
// arriving meanwhile cannot overwrite the text.
QCoro::Task<void> TaskPlanViewModel::updateHeader(EditablePlanHeader::Field field, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && field != EditablePlanHeader::Field::costOfInaction)
        co_return;
    EditablePlanHeader changed = editable_;
    changed.text(field) = trimmed;
    changed.pending.insert(field);
    editable_ = std::move(changed);
    emit editableChanged();
    co_await Bound(this)(saveHeaderField(field));
}

QCoro::Task<void> TaskPlanViewModel::saveHeaderField(EditablePlanHeader::Field field)
{
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client) {
        setSaveError(QStringLiteral("Couldn't save your change. It is kept here."));
        co_return;
    }
    // A snapshot, since the user may edit the field again while the request is under way.
    const QString sent = editable_.text(field);
    PlanHeaderEdits edits;
    (field == EditablePlanHeader::Field::context      ? edits.context
     : field == EditablePlanHeader::Field::importance ? edits.importance
                                                      : edits.costOfInaction) = sent;
    std::optional<TaskPlan> answer;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(DocumentEndpoints(*client).editTaskPlan(taskId_, edits, std::nullopt), answer, failure));
    if (!answer) {
        if (!isCancellation(failure))
            setSaveError(QStringLiteral("Couldn't save your change. It is kept here."));
        // The field stays pending after a failure or a cancellation, so retryPendingSaves can send
        // it again.
        co_return;
    }
    changeEditable([&](EditablePlanHeader& editable) {
        // Example: "A" was sent and the user typed "B" before the answer came. The texts differ,
        // so the field stays pending and the merge keeps "B". If nothing was typed, the mark goes
        // and the merge takes the server's text.
        if (editable.text(field) == sent)
            editable.pending.erase(field);
        editable.merge(answer->header);
    });
    // The shown plan takes the header of the answer as well, while its actions and prompts stay as
    // they are.
    if (plan_) {
        TaskPlan shown = *plan_;
        shown.header = answer->header;
        setPlan(std::move(shown));
    }
    // The message stays while another field still waits to be saved.
    if (editable_.pending.empty())
        setSaveError(std::nullopt);
}

QCoro::Task<void> TaskPlanViewModel::retryPendingSaves()
{
    // Saves run one after another. The loop walks the fixed field list because each save can erase
    // from pending, which would upset a loop over the set itself.
    for (EditablePlanHeader::Field field : EditablePlanHeader::allFields()) {
        if (editable_.pending.contains(field))
            co_await Bound(this)(saveHeaderField(field));
    }
}

} // namespace keldra
