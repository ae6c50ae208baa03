// A step's load: what is stored for it locally, the action surface that decides how it is made,
// an existing draft, then the stances of a step to be written.

#include "tasks/PlanStepModel.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/LocalTaskPlan.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace keldra {

namespace {

// Null without dependencies or without a database. The readers below take a null pool as "nothing
// stored" and do not fail.
std::shared_ptr<DatabasePool> stepDatabase(const std::optional<PlanStepModel::Dependencies>& deps)
{
    const std::shared_ptr<AppDatabase> database = deps ? deps->database() : nullptr;
    return database ? database->dbQueue() : nullptr;
}

// A missing row and a NULL column both give none, so the caller cannot tell them apart.
std::optional<QString> taskData(SQLite::Database& db, const QString& taskId)
{
    SQLite::Statement select(db, "SELECT data FROM task WHERE id = ?");
    select.bind(1, taskId.toStdString());
    if (!select.executeStep() || select.getColumn(0).isNull())
        return std::nullopt;
    return QString::fromStdString(select.getColumn(0).getString());
}

// A stored prompt with an empty requirements list and empty raw text does not count, so it cannot
// displace the prompt the step was given.
bool hasOwnRequirementsOrText(const TaskActionPrompt& prompt)
{
    const bool hasRequirements = prompt.prompt && prompt.prompt->outputRequirements
                                 && !prompt.prompt->outputRequirements->empty();
    return hasRequirements || (prompt.rawPromptText && !prompt.rawPromptText->isEmpty());
}

} // namespace

std::optional<PlanStepEdits> PlanStepModel::stepEditFromTaskData(const std::optional<QString>& data)
{
    if (!data)
        return std::nullopt;
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object, so the check below covers it too.
    const json::Json parsed = json::Json::parse(data->toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("stepEdit") || !parsed["stepEdit"].is_object())
        return std::nullopt;
    try {
        // A "stepEdit" object of the wrong shape makes the decoder throw; the step then loads as
        // if it had no stored edit.
        return json::JsonCoder<PlanStepEdits>::decode(parsed["stepEdit"]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> PlanStepModel::load()
{
    resolvedAssetId_ = inputs_.existingAssetId;
    // Seeded from the inputs before anything is read, so a step without dependencies, or one with
    // nothing stored, still has its requirements.
    seedRequirements(inputs_.prompt);
    if (!deps_) {
        phase_ = Phase::writes;
        notify();
        co_return;
    }
    if (inputs_.mini)
        co_await Bound(this)(loadEmbedded());
    else
        co_await Bound(this)(loadPlanStep());
    notify();
}

QCoro::Task<std::optional<QString>> PlanStepModel::readTaskData()
{
    const std::shared_ptr<DatabasePool> pool = stepDatabase(deps_);
    if (!pool)
        co_return std::nullopt;
    // The outer optional stays empty when the read fails, the inner one when the task has no data.
    // Both come back as none, and the failure itself is dropped.
    std::optional<std::optional<QString>> read;
    std::exception_ptr failure;
    auto reading = pool->readAsync([taskId = inputs_.taskId](SQLite::Database& db) { return taskData(db, taskId); });
    co_await Bound(this)(keepingFailure(std::move(reading), read, failure));
    co_return read ? *read : std::nullopt;
}

QCoro::Task<void> PlanStepModel::loadEmbedded()
{
    surface_ = inputs_.mini;
    const std::optional<QString> data = co_await Bound(this)(readTaskData());
    if (const std::optional<PlanStepEdits> edits = stepEditFromTaskData(data)) {
        storedEdits_ = edits;
        pickedStance_ = edits->stance ? edits->stance->option : std::nullopt;
        stanceText_ = edits->stance ? edits->stance->text.value_or(QString()) : QString();
        // saveStance compares against this copy, so giving back the loaded words unchanged sends
        // no request.
        savedStance_ = edits->stance.value_or(StepStance{});
        seedRequirements(std::nullopt);
    }
    restoreJournaledOwnWords();
}

QCoro::Task<std::optional<TaskPlan>> PlanStepModel::readLocalPlan()
{
    const std::shared_ptr<DatabasePool> pool = stepDatabase(deps_);
    if (!pool)
        co_return std::nullopt;
    std::optional<std::optional<TaskPlan>> read;
    std::exception_ptr failure;
    auto reading = pool->readAsync([taskId = inputs_.taskId](SQLite::Database& db) { return fetchLocalTaskPlan(db, taskId); });
    co_await Bound(this)(keepingFailure(std::move(reading), read, failure));
    co_return read ? *read : std::nullopt;
}

// May run after the user has begun to fill in the form, since the plan is read asynchronously. The
// stored type replaces the chosen one in any case; the stance gives way to what is already there.
void PlanStepModel::adoptStoredEdits(const PlanStepEdits& edits)
{
    storedEdits_ = edits;
    chosenType_ = edits.type ? task_action_type::fromRaw(*edits.type) : std::nullopt;
    // The two halves are adopted together or not at all: an option picked meanwhile also keeps the
    // stored text out, and savedStance_ then stays as it was.
    if (!pickedStance_ && stanceText_.isEmpty()) {
        pickedStance_ = edits.stance ? edits.stance->option : std::nullopt;
        stanceText_ = edits.stance ? edits.stance->text.value_or(QString()) : QString();
        savedStance_ = edits.stance.value_or(StepStance{});
    }
    seedRequirements(inputs_.prompt);
}

// The edits go first because adopting them seeds the requirements from the prompt the step was
// given. The plan's own prompt, when it has content, seeds last.
void PlanStepModel::adoptStoredPlan(const TaskPlan& plan)
{
    const QString& actionId = inputs_.action.id;
    if (plan.stepEdits) {
        if (const auto found = plan.stepEdits->find(actionId); found != plan.stepEdits->end())
            adoptStoredEdits(found->second);
    }
    if (plan.actionPrompts) {
        const auto found = plan.actionPrompts->find(actionId);
        if (found != plan.actionPrompts->end() && hasOwnRequirementsOrText(found->second)) {
            resolvedPrompt_ = found->second;
            seedRequirements(resolvedPrompt_);
        }
    }
}

QCoro::Task<void> PlanStepModel::loadPlanStep()
{
    if (const std::optional<TaskPlan> plan = co_await Bound(this)(readLocalPlan()))
        adoptStoredPlan(*plan);
    // Before the form takes a key: a key typed over the older words would replace the entry.
    restoreJournaledOwnWords();
    // Shows what was found locally before the surface load, which may take a while.
    notify();
    co_await Bound(this)(loadSurface());
}

// Decides between the form (writes) and the action's own surface. Without a factory there is no
// surface to ask, so the step goes straight to the form and its stances.
QCoro::Task<void> PlanStepModel::loadSurface()
{
    if (!surfaceFactory_) {
        phase_ = Phase::writes;
        notify();
        co_await Bound(this)(loadStances());
        co_return;
    }
    const TaskPlanAction& action = inputs_.action;
    std::unique_ptr<PlanStepSurface> made = surfaceFactory_(inputs_.taskId, action.id, action.title);
    // The step takes ownership before the first wait, so the surface lives with the step and not
    // in this coroutine; the raw pointer stays good while ownSurface_ holds it.
    PlanStepSurface* model = made.get();
    ownSurface_ = std::move(made);
    co_await Bound(this)(model->load());
    if (model->openedDraftAssetId())
        resolvedAssetId_ = model->openedDraftAssetId();
    // Only an email with a legacy surface gets here, and only when neither the inputs nor the
    // surface named a draft. The type is the effective one, so a type the user chose counts. A
    // failed lookup leaves the id empty and the load goes on.
    if (!resolvedAssetId_ && effectiveAction().type == TaskActionType::email
        && model->status() == PlanStepSurface::Status::legacy) {
        std::optional<std::optional<QString>> listed;
        std::exception_ptr failure;
        const APIClient client = deps_->apiClient->ownedBy(this);
        co_await Bound(this)(keepingFailure(DocumentEndpoints(client).assets(inputs_.taskId, inputs_.action.id), listed, failure));
        if (listed)
            resolvedAssetId_ = *listed;
    }
    // Set only after the load and the lookup, so a first load does not expose a surface that is
    // still deciding.
    surface_ = model;
    if (model->handsOffToPlan() || model->isEmailDraftSurface()) {
        phase_ = Phase::writes;
        // The form appears before the stances are requested. The other branch needs no notify of
        // its own, because load() ends with one.
        notify();
        co_await Bound(this)(loadStances());
    } else {
        phase_ = Phase::surface;
    }
}

} // namespace keldra
