/*
 * Finds a task's plan by trying the cheapest source first: the local row, then a bounded wait for
 * that row to sync, then the backend, and last a generation run. Plans read directly from the
 * database or the backend pass through applyPlan, which stores the plan and merges its header into
 * the user's working copy without losing unsaved edits. The setters emit a signal just when a
 * value really changes. Waiting steps poll plan_, which can be filled while they are suspended,
 * and look at the stop token taken when the load began. The lookups at the end combine plan_ with
 * documents_ and change nothing.
 */
#include "tasks/TaskPlanViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "core/TimerSleep.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ProcessingStatusObserver.h"
#include "tasks/LocalTaskPlan.h"
#include "tasks/PlanStepContent.h"
#include "work/WorkRow.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace keldra {

using namespace std::chrono_literals;

namespace {


void printPlanModel(const QString& line)
{
    printLine(lcApp, QtInfoMsg, QStringLiteral("[TaskPlanVM] ") + line);
}

QString failedToLoad(const std::exception_ptr& error)
{
    return QStringLiteral("Failed to load plan: ") + describe(error);
}

} // namespace

// The live plan row of the task, the latest by update time, as the existence check sees it.
std::optional<QString> TaskPlanViewModel::fetchPlanAssetId(SQLite::Database& db, const QString& taskId)
{
    // Ordering by id after updatedAt settles ties, so repeated reads of unchanged rows pick the
    // same one.
    SQLite::Statement select(db, "    SELECT id FROM asset WHERE taskId = ? AND assetType = 'taskplan' AND deletedAt IS NULL"
                                 " ORDER BY updatedAt DESC, id DESC LIMIT 1");
    select.bind(1, taskId.toStdString());
    if (!select.executeStep() || !select.getColumn(0).isText())
        return std::nullopt;
    return QString::fromStdString(select.getColumn(0).getString());
}

namespace {

// The greatest (updatedAt, id); the earlier element among equals.
std::optional<WorkAsset> newest(const std::vector<WorkAsset>& documents)
{
    // Points into the caller's vector, so just the winner is copied, on return.
    const WorkAsset* chosen = nullptr;
    for (const WorkAsset& document : documents) {
        if (!chosen || std::tie(document.updatedAt, document.id) > std::tie(chosen->updatedAt, chosen->id))
            chosen = &document;
    }
    return chosen ? std::optional(*chosen) : std::nullopt;
}

} // namespace

const std::vector<EditablePlanHeader::Field>& EditablePlanHeader::allFields()
{
    static const std::vector<Field> fields{Field::context, Field::importance, Field::costOfInaction};
    return fields;
}

// Returns a reference into this object, so assigning to the result edits the field. The value is
// good only as long as the header itself.
QString& EditablePlanHeader::text(Field field)
{
    return field == Field::context ? context : field == Field::importance ? importance : costOfInaction;
}

const QString& EditablePlanHeader::text(Field field) const
{
    // The cast lets both overloads share one choice of member. It is sound because the non-const
    // overload only picks a reference and writes nothing.
    return const_cast<EditablePlanHeader*>(this)->text(field);
}

// Example: the user typed "B" and the server still sends "A", so "B" stays and the field remains
// pending. Once the server sends "B", the texts agree and the pending mark goes. A field that is
// not pending takes whatever comes in, and a missing costOfInaction counts as empty text. Erasing
// inside the loop is fine because it walks allFields(), not pending.
void EditablePlanHeader::merge(const TaskPlanHeader& header)
{
    for (Field field : allFields()) {
        const QString incoming = field == Field::context      ? header.context
                                 : field == Field::importance ? header.importance
                                                              : header.costOfInaction.value_or(QString());
        if (!pending.contains(field))
            text(field) = incoming;
        else if (text(field) == incoming)
            pending.erase(field);
    }
}

// The real timer and the system clock are defaults that setSleep and setClock can replace. The
// clock is kept as a plain pointer, so a clock given to setClock must outlive its use here.
TaskPlanViewModel::TaskPlanViewModel(QString taskId, QString taskTitle, bool hasExistingPlan,
                                     std::optional<QString> threadId, QObject* parent)
    : QObject(parent)
    , taskId_(std::move(taskId))
    , taskTitle_(std::move(taskTitle))
    , hasExistingPlan_(hasExistingPlan)
    , threadId_(std::move(threadId))
    , sleep_(timerSleep)
    , clock_(&Clock::system())
{
}

TaskPlanViewModel::~TaskPlanViewModel()
{
    stopObservations();
}

void TaskPlanViewModel::setApiClient(std::shared_ptr<APIClient> client)
{
    apiClient_ = std::move(client);
}

// Just stores the database; nothing is read until a load or a generation runs. The reading methods
// check for null, and load() looks again on each round of its poll.
void TaskPlanViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
}

void TaskPlanViewModel::setShapeSyncManager(ShapeSyncManager* manager)
{
    shapeSyncManager_ = manager;
}

void TaskPlanViewModel::setPlan(std::optional<TaskPlan> plan)
{
    if (storeIfChanged(plan_, std::move(plan)))
        emit planChanged();
}

void TaskPlanViewModel::setGenerating(bool generating)
{
    if (storeIfChanged(isGenerating_, generating))
        emit stateChanged();
}

void TaskPlanViewModel::setError(std::optional<QString> error)
{
    if (storeIfChanged(error_, std::move(error)))
        emit stateChanged();
}

void TaskPlanViewModel::setStep(std::optional<QString> step)
{
    // Both are stored, whichever changed.
    const bool stepChanged = storeIfChanged(currentStep_, step);
    const bool messageChanged = storeIfChanged(currentStepMessage_, std::move(step));
    if (stepChanged || messageChanged)
        emit stateChanged();
}

void TaskPlanViewModel::setSaveError(std::optional<QString> error)
{
    if (storeIfChanged(saveError_, std::move(error)))
        emit stateChanged();
}

// The change runs on a copy, so listeners never see a half-merged header and a change that alters
// nothing stays silent.
void TaskPlanViewModel::changeEditable(const std::function<void(EditablePlanHeader&)>& change)
{
    EditablePlanHeader changed = editable_;
    change(changed);
    if (storeIfChanged(editable_, std::move(changed)))
        emit editableChanged();
}

void TaskPlanViewModel::applyPlan(TaskPlan plan)
{
    // Copied first, because the plan is moved away on the next line and the merge still needs its
    // header.
    const TaskPlanHeader header = plan.header;
    setPlan(std::move(plan));
    changeEditable([&](EditablePlanHeader& editable) { editable.merge(header); });
}

// Loads already running hold tokens of the old source and see the stop at their next check. The
// fresh source is needed because a stopped one cannot be reset: without it, each later load would
// start out cancelled.
void TaskPlanViewModel::cancelLoad()
{
    loadStop_.request_stop();
    loadStop_ = std::stop_source();
}

// A failure of the sleep is caught in a local and dropped, so an interrupted pause merely ends
// early. Callers must check their stop token or plan_ themselves afterwards.
QCoro::Task<void> TaskPlanViewModel::pause(std::chrono::milliseconds duration)
{
    std::exception_ptr interrupted;
    co_await Bound(this)(keepingFailure(sleep_(duration), interrupted));
}

QCoro::Task<void> TaskPlanViewModel::load()
{
    const Bound bound(this);
    const std::stop_token stop = loadStop_.get_token();
    startDocumentsObservation();
    startPlanAvailabilityObservation();
    // Having no local plan is not an error and the load goes on, but an error text, such as the
    // one a failed read sets, ends it here.
    if (co_await bound(tryLoadPlanFromDB()) || error_)
        co_return;
    const bool rowSeen = co_await bound(planAssetExists());
    if (rowSeen) {
        co_await bound(loadAfterSeeingRow(2500ms, stop));
        if (plan_)
            co_return;
    } else {
        // Up to eight checks with 250 ms before each, so about two seconds for a row to appear. A
        // row found here gets 2000 ms to bring its plan; if none comes, the break leads on to the
        // backend.
        for (int check = 1; check <= 8; ++check) {
            if (stop.stop_requested())
                co_return;
            co_await pause(250ms);
            if (database_ && co_await bound(planAssetExists())) {
                co_await bound(loadAfterSeeingRow(2000ms, stop));
                if (plan_)
                    co_return;
                break;
            }
        }
    }
    if (co_await bound(loadPlanFromAPI()))
        co_return;
    // rowSeen tells only of the check before the poll, so the row is looked up again to catch one
    // that arrived since. If a row exists, a plan was already made and just its content is late:
    // one more wait and one more request follow, and generation is not started.
    if (rowSeen || co_await bound(planAssetExists())) {
        if (co_await bound(waitForPlan(3000ms, stop)) || co_await bound(loadPlanFromAPI()))
            co_return;
        setError(QStringLiteral("Couldn't load this task plan. Try again."));
        co_return;
    }
    // A load cancelled meanwhile starts no generation: the load that replaced it decides.
    if (!stop.stop_requested())
        co_await bound(generatePlan(stop));
}

// The row is there: the plan observation gets the time given to bring its plan, then the row is
// read once directly.
QCoro::Task<void> TaskPlanViewModel::loadAfterSeeingRow(std::chrono::milliseconds wait, std::stop_token stop)
{
    const Bound bound(this);
    co_await bound(loadPlanFromLocalDB());
    if (!co_await bound(waitForPlan(wait, stop)))
        co_await bound(tryLoadPlanFromDB());
}

// Returns true only when a plan was applied. No database, no plan and a failed read all give
// false, but the failed read also sets the error text, unless it was a cancellation.
QCoro::Task<bool> TaskPlanViewModel::tryLoadPlanFromDB()
{
    if (!database_)
        co_return false;
    // The outer optional says whether the read finished, the inner one whether it found a plan;
    // both must hold a value before the double dereference below.
    std::optional<std::optional<TaskPlan>> read;
    std::exception_ptr failure;
    // The task id is copied into the lambda, so the read does not reach into the model.
    auto reading = database_->dbQueue()->readAsync([taskId = taskId_](SQLite::Database& db) {
        return fetchLocalTaskPlan(db, taskId);
    });
    co_await Bound(this)(keepingFailure(std::move(reading), read, failure));
    if (failure) {
        if (!isCancellation(failure)) {
            printPlanModel(QStringLiteral("tryLoadPlanFromDB FAILED for task %1: %2").arg(taskId_, describe(failure)));
            setError(failedToLoad(failure));
        }
        co_return false;
    }
    if (!read || !*read)
        co_return false;
    applyPlan(std::move(**read));
    co_return true;
}

// Needs a database: both callers check database_ before calling.
QCoro::Task<std::optional<QString>> TaskPlanViewModel::findPlanAssetId()
{
    auto reading = database_->dbQueue()->readAsync([taskId = taskId_](SQLite::Database& db) {
        return fetchPlanAssetId(db, taskId);
    });
    co_return co_await Bound(this)(std::move(reading));
}

// A failed read counts as no row and leaves no error text, so a passing database problem does not
// end the load's polling.
QCoro::Task<bool> TaskPlanViewModel::planAssetExists()
{
    if (!database_)
        co_return false;
    std::optional<std::optional<QString>> id;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(findPlanAssetId(), id, failure));
    co_return id && *id;
}

// Does not apply a plan itself: it hands the row's id to planAssetIdChanged, and callers look at
// plan_ afterwards.
QCoro::Task<void> TaskPlanViewModel::loadPlanFromLocalDB()
{
    if (!database_) {
        printPlanModel(QStringLiteral("loadPlanFromLocalDB — no database configured"));
        co_return;
    }
    std::optional<std::optional<QString>> id;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(findPlanAssetId(), id, failure));
    if (failure) {
        if (!isCancellation(failure)) {
            printPlanModel(QStringLiteral("loadPlanFromLocalDB FAILED: ") + describe(failure));
            setError(failedToLoad(failure));
        }
        co_return;
    }
    if (id && *id)
        planAssetIdChanged(**id);
    else
        printPlanModel(QStringLiteral("No task plan asset in the local database for task ") + taskId_);
}

// Looks at plan_ every 200 ms. With a 2500 ms timeout the pauses begin at 0, 200 and so on up to
// 2400, so the wait can end near 2600 ms. The monotonic clock keeps changes of the wall clock from
// stretching or cutting it.
QCoro::Task<bool> TaskPlanViewModel::waitForPlan(std::chrono::milliseconds timeout, std::stop_token stop)
{
    const auto deadline = clock_->monotonicNow() + timeout;
    while (clock_->monotonicNow() < deadline) {
        if (plan_)
            co_return true;
        if (stop.stop_requested())
            co_return false;
        co_await pause(200ms);
    }
    // Catches a plan that arrived during the last pause.
    co_return plan_.has_value();
}

// Returns false for no client, no plan and a failed request alike, and leaves error_ alone, so
// each caller decides whether to try again or show a message.
QCoro::Task<bool> TaskPlanViewModel::loadPlanFromAPI()
{
    // The local pointer keeps the client alive across the await, even if setApiClient replaces the
    // member meanwhile.
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        co_return false;
    std::optional<TaskPlan> fetched;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(DocumentEndpoints(*client).taskPlan(taskId_), fetched, failure));
    if (fetched) {
        printPlanModel(QStringLiteral("Loaded plan from API for task %1 (%2 actions)").arg(taskId_, QString::number(fetched->actions.size())));
        applyPlan(std::move(*fetched));
        co_return true;
    }
    if (isServerStatus(failure, 404))
        printPlanModel(QStringLiteral("No plan on server for task ") + taskId_);
    else if (!isCancellation(failure))
        printPlanModel(QStringLiteral("API fetchTaskPlan failed for %1: %2").arg(taskId_, describe(failure)));
    co_return false;
}

// A live document wins over a settled one even if the settled one was updated later; settled ones
// are considered just when no live one is left.
std::optional<WorkAsset> TaskPlanViewModel::document(const QString& actionId) const
{
    std::vector<WorkAsset> linked;
    std::copy_if(documents_.begin(), documents_.end(), std::back_inserter(linked),
                 [&](const WorkAsset& document) { return document.actionId == actionId; });
    std::vector<WorkAsset> live;
    std::copy_if(linked.begin(), linked.end(), std::back_inserter(live),
                 [](const WorkAsset& document) { return !document.isSettled(); });
    return live.empty() ? newest(linked) : newest(live);
}

// The documents come first; the plan's own actionAssets map serves as a fallback when none of them
// belongs to the action.
std::optional<QString> TaskPlanViewModel::assetId(const QString& actionId) const
{
    if (const auto found = document(actionId))
        return found->id;
    if (!plan_ || !plan_->actionAssets)
        return std::nullopt;
    const auto entry = plan_->actionAssets->find(actionId);
    return entry == plan_->actionAssets->end() ? std::nullopt : std::optional(entry->second);
}

std::optional<PlanStepEdits> TaskPlanViewModel::stepEdits(const QString& actionId) const
{
    if (!plan_ || !plan_->stepEdits)
        return std::nullopt;
    const auto entry = plan_->stepEdits->find(actionId);
    return entry == plan_->stepEdits->end() ? std::nullopt : std::optional(entry->second);
}

// The action must be in the plan, so a prompt stored under an unknown id is not returned. A
// missing prompt is no obstacle: planStepContent is given the action, an empty optional and the
// user's edits.
std::optional<TaskActionPrompt> TaskPlanViewModel::effectivePrompt(const QString& actionId) const
{
    if (!plan_)
        return std::nullopt;
    const auto action = std::find_if(plan_->actions.begin(), plan_->actions.end(),
                                     [&](const TaskPlanAction& candidate) { return candidate.id == actionId; });
    if (action == plan_->actions.end())
        return std::nullopt;
    std::optional<TaskActionPrompt> prompt;
    if (plan_->actionPrompts) {
        if (const auto entry = plan_->actionPrompts->find(actionId); entry != plan_->actionPrompts->end())
            prompt = entry->second;
    }
    return planStepContent(*action, prompt, stepEdits(actionId));
}

// Without a plan the list of ids is empty, and the documents are still passed on for grouping.
std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>> TaskPlanViewModel::documentsByAction() const
{
    std::vector<QString> actionIds;
    if (plan_) {
        for (const TaskPlanAction& action : plan_->actions)
            actionIds.push_back(action.id);
    }
    return workDocumentsByStep(documents_, actionIds);
}

} // namespace keldra
