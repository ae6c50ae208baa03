/*
 * Keeps a task's documents and its plan in step with the local database through observations that
 * all run in followValues. The availability observation finds the plan's asset id; a new id moves
 * the detail sync over to that asset and starts an observation of its row. Each row that carries
 * data is decoded and applied, which also ends the generating state, and its version decides
 * whether the detail must be fetched again. An Observation's flag and cancel hook are shared with
 * its running loop, so stopping works from outside the coroutine.
 */
#include "tasks/TaskPlanViewModel.h"

#include "core/Console.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "core/StoreIfChanged.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DetailVersion.h"
#include "storage/RowReader.h"
#include "storage/ValueObservation.h"
#include "sync/ProcessingStatusObserver.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/LocalTaskPlan.h"
#include "work/WorkInput.h"
#include "work/WorkRole.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

const QString assetTable = QStringLiteral("asset");

// Follows one read until it is cancelled, fails or its owner goes; each value is handled on the
// main thread before the next is taken.
template <class T, class Fetch>
QCoro::Task<void> followValues(QObject* owner, std::shared_ptr<DatabasePool> pool, Fetch fetch,
                               std::shared_ptr<std::function<void()>> cancel, std::shared_ptr<bool> cancelled,
                               std::function<void(const T&)> handle, QString failureLine, bool removeDuplicates)
{
    // The observation lives in this coroutine's frame and the hook refers to it, so the hook is
    // emptied once the loop has ended. A stop() after that only sets the flag; one before the hook
    // exists is noticed when the first value arrives.
    ValueObservation<T> values(std::move(pool), std::move(fetch), ObservationOptions{removeDuplicates});
    *cancel = [&values] { values.cancel(); };
    const Bound bound(owner);
    try {
        while (true) {
            auto next = values.next();
            std::shared_ptr<const T> value = co_await bound(std::move(next));
            // Checked after the wait, because stop() can run during it and a value already on its
            // way must not be handled.
            if (!value || *cancelled)
                break;
            handle(*value);
        }
    } catch (const std::exception& error) {
        // An error that follows a cancellation is part of stopping and is not logged.
        if (!*cancelled)
            printLine(lcApp, QtInfoMsg, QStringLiteral("[TaskPlanVM] ") + failureLine + QString::fromUtf8(error.what()));
    }
    *cancel = {};
}

} // namespace

// Used as an observation's fetch, so it works from its arguments alone and touches no member of
// the model.
std::vector<WorkAsset> TaskPlanViewModel::fetchPlanDocuments(SQLite::Database& db, const QString& taskId)
{
    std::vector<WorkAsset> documents = fetchWorkAssets(db, taskId);
    std::erase_if(documents, [](const WorkAsset& asset) { return workRole(asset.assetType) != WorkRole::hosted; });
    WorkAsset::sortNewestFirst(documents);
    return documents;
}

// The plan row's texts and its detail columns as the fingerprint reads them.
struct TaskPlanViewModel::PlanRowRead {
    // No row gives nullopt, which observePlan's handler ignores. contentHistory and attachments
    // are read only for the fingerprint.
    static std::optional<PlanRow> fetch(SQLite::Database& db, const QString& assetId)
    {
        SQLite::Statement select(db, "SELECT title, summary, content, contentHistory, data, attachments, detailVersion "
                                     "FROM asset WHERE id = ?");
        select.bind(1, assetId.toStdString());
        if (!select.executeStep())
            return std::nullopt;
        const RowReader row(select);
        PlanRow read;
        read.title = row.optionalText("title");
        read.summary = row.optionalText("summary");
        read.content = row.optionalText("content");
        read.data = row.optionalText("data");
        read.detailVersion = row.optionalText("detailVersion");
        json::Json detail = json::Json::object();
        // A NULL column becomes a JSON null instead of being left out, and text stays a string,
        // not parsed. With content "a" and the rest NULL, the object has "a" and three nulls.
        for (const char* column : {"content", "contentHistory", "data", "attachments"}) {
            const auto value = row.optionalText(column);
            detail[column] = value ? json::Json(value->toStdString()) : json::Json(nullptr);
        }
        read.detailColumnsJSON = QString::fromUtf8(json::serialize(detail));
        return read;
    }
};

void TaskPlanViewModel::startDocumentsObservation()
{
    // An observation already held makes this a no-op, whereas startPlanAvailabilityObservation()
    // replaces the one it holds.
    if (!database_ || documentsObservation_)
        return;
    documentsObservation_ = std::make_shared<Observation>();
    // The task holds its own pointer, so it keeps its flag and hook even if the member is given
    // another observation.
    auto observation = documentsObservation_;
    detach(this, [this, observation, pool = database_->dbQueue(), taskId = taskId_](Bound) {
        return followValues<std::vector<WorkAsset>>(
            this, pool, [taskId](SQLite::Database& db) { return fetchPlanDocuments(db, taskId); }, observation->cancel,
            observation->cancelled,
            [this](const std::vector<WorkAsset>& documents) {
                if (storeIfChanged(documents_, documents))
                    emit documentsChanged();
            },
            QStringLiteral("Documents observation error: "), true);
    }, QStringLiteral("TaskPlanViewModel"));
}

void TaskPlanViewModel::startPlanAvailabilityObservation()
{
    if (!database_)
        return;
    if (planAvailability_)
        planAvailability_->stop();
    planAvailability_ = std::make_shared<Observation>();
    auto observation = planAvailability_;
    detach(this, [this, observation, pool = database_->dbQueue(), taskId = taskId_](Bound) {
        return followValues<std::optional<QString>>(
            this, pool, [taskId](SQLite::Database& db) { return fetchPlanAssetId(db, taskId); }, observation->cancel,
            observation->cancelled,
            [this](const std::optional<QString>& id) {
                // A missing plan is skipped, so an id once found stays in use. Repeated ids do get
                // here and are dropped by planAssetIdChanged().
                if (id)
                    planAssetIdChanged(*id);
            },
            QStringLiteral("Plan availability observation error: "), false);
    }, QStringLiteral("TaskPlanViewModel"));
}

void TaskPlanViewModel::planAssetIdChanged(const QString& id)
{
    if (planAssetId_ == id)
        return;
    // Must come before planAssetId_ is overwritten, since the old id names the sync to stop. For
    // ids A, A, B: A starts, the second A returns above, then A stops and B starts.
    if (planAssetId_ && shapeSyncManager_)
        shapeSyncManager_->stopDetailSync(assetTable, *planAssetId_);
    planAssetId_ = id;
    if (shapeSyncManager_)
        shapeSyncManager_->startDetailSync(assetTable, id);
    observePlan(id);
}

void TaskPlanViewModel::observePlan(const QString& assetId)
{
    // The old row's observation ends even when there is no database to start a new one.
    if (planObservation_)
        planObservation_->stop();
    if (!database_)
        return;
    planObservation_ = std::make_shared<Observation>();
    auto observation = planObservation_;
    detach(this, [this, observation, pool = database_->dbQueue(), assetId](Bound) {
        return followValues<std::optional<PlanRow>>(
            this, pool, [assetId](SQLite::Database& db) { return PlanRowRead::fetch(db, assetId); }, observation->cancel,
            observation->cancelled,
            [this, assetId](const std::optional<PlanRow>& row) {
                // A row that has gone leaves the shown plan as it is.
                if (row)
                    handlePlanRow(assetId, *row);
            },
            QStringLiteral("Plan observation error: "), false);
    }, QStringLiteral("TaskPlanViewModel"));
}

void TaskPlanViewModel::handlePlanRow(const QString& assetId, const PlanRow& row)
{
    // An empty version counts as none, and then no refetch is ever requested.
    const bool hasVersion = row.detailVersion && !row.detailVersion->isEmpty();
    // A version without data means the detail has yet to arrive: version "5" with NULL data asks
    // for a refetch for "5" and leaves the plan and the generating state alone. Without a version
    // it just waits for the next value.
    if (!row.data || row.data->isEmpty()) {
        if (hasVersion)
            requestForcedRefetch(assetId, *row.detailVersion);
        return;
    }
    applyPlan(decodePlan(taskId_, row.title.value_or(QString()), row.summary, row.content, *row.data));
    setGenerating(false);
    setStep(std::nullopt);
    if (statusObserver_)
        statusObserver_->stop();
    // The plan is applied before this check, so a stale or unversioned one is still shown.
    if (!hasVersion)
        return;
    // The columns read together with the version are compared with it. A match clears the forced
    // refetch, so none stays pending for a detail that has arrived.
    if (detailIsStale(assetTable, row.detailVersion, json::parse(row.detailColumnsJSON.toUtf8())))
        requestForcedRefetch(assetId, *row.detailVersion);
    else if (shapeSyncManager_)
        shapeSyncManager_->clearForcedDetailRefetch(assetTable, assetId);
}

// Once per detail version: the manager keeps the version it was last asked for.
void TaskPlanViewModel::requestForcedRefetch(const QString& assetId, const QString& detailVersion)
{
    if (shapeSyncManager_)
        shapeSyncManager_->forceDetailRefetch(assetTable, assetId, detailVersion);
}

// The flag is set before the hook runs, so a loop woken by the cancellation already sees it. The
// hook is empty before the loop begins and after it ends.
void TaskPlanViewModel::Observation::stop()
{
    *cancelled = true;
    if (*cancel)
        (*cancel)();
}

void TaskPlanViewModel::stopObservations()
{
    for (const auto& observation : {planAvailability_, planObservation_, documentsObservation_}) {
        if (observation)
            observation->stop();
    }
}

} // namespace keldra
