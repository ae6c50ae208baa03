/*
 * Works out the status shown for an asset, a task or a whole row of the work list. For an asset
 * the probes run from most to least urgent and the first answer wins; the details are then added
 * whatever the answer was. A row gathers the results of its root, its task and its children, keeps
 * the most urgent one and joins the distinct details of them all. The choice between members rests
 * on the order of the WorkStatus values. The time, seen marks and local runtime are passed in, so
 * the same input gives the same status.
 */
#include "work/WorkStatusResult.h"

#include "core/PlatformWords.h"
#include "work/WorkAsset.h"
#include "work/WorkRole.h"
#include "work/WorkRow.h"

#include <QStringList>

#include <chrono>

namespace keldra {

namespace {

using namespace std::chrono_literals;

// Leaves the details and the asset id unset; forAsset fills them in once a probe has answered.
WorkStatusResult result(WorkStatus status, QString words)
{
    return WorkStatusResult{status, std::move(words), std::nullopt, std::nullopt};
}

// An absent status equals neither text, so it is not in progress.
bool inProgress(const std::optional<QString>& processingStatus)
{
    return processingStatus == QLatin1String("pending") || processingStatus == QLatin1String("processing");
}

// An asset's or message's progress (held apart) or a task's.
template <class Progress>
bool isStopped(const Progress& progress)
{
    return progress && progress->phase == QLatin1String("stopped");
}

// Elapsed since `since` is more than `limit`; safe for the distant past.
bool olderThan(Timestamp since, Timestamp now, std::chrono::seconds limit)
{
    return since < now - limit;
}

// The stage alone is not enough: one left on an asset that is no longer in progress does not count
// as waiting.
bool isWaitingForComputer(const WorkAsset& asset)
{
    return inProgress(asset.processingStatus) && asset.progress
           && asset.progress->stage == QLatin1String("waiting_for_computer");
}

// The progress must be set, as it is read without a check here; both callers test it first.
QString waitingForWords(const HeapOptional<WorkRecordProgress>& progress)
{
    return QStringLiteral("Waiting for ") + progress->workerLabel.value_or(PlatformWords::local(QStringLiteral("your computer")));
}

QString workingWords(const WorkAsset& asset)
{
    const HeapOptional<WorkRecordProgress>& progress = asset.progress;
    // A known stage goes before the tool name. Any other stage falls through, so an unknown one
    // with a tool name gives "Running tool: " and that name, and without one "Writing".
    if (progress && progress->stage) {
        if (*progress->stage == QLatin1String("reading_code"))
            return QStringLiteral("Reading code");
        if (*progress->stage == QLatin1String("waiting_for_computer"))
            return waitingForWords(progress);
        if (*progress->stage == QLatin1String("writing"))
            return QStringLiteral("Writing");
    }
    if (progress && progress->toolName)
        return QStringLiteral("Running tool: ") + *progress->toolName;
    return QStringLiteral("Writing");
}

// A missing summary and a missing run both give no status, which matches none of the values the
// probes compare with.
std::optional<WorkSummary::RunStatus> runStatus(const WorkAsset& asset)
{
    if (!asset.workSummary || !asset.workSummary->notebookRun)
        return std::nullopt;
    return asset.workSummary->notebookRun->status;
}

QString countText(qint64 done, qint64 total)
{
    return QStringLiteral("%1 of %2 tasks").arg(done).arg(total);
}

// Keeps the first of the strictly most urgent candidates.
void takeIfMoreUrgent(std::optional<WorkStatusResult>& chosen, const WorkStatusResult& candidate)
{
    // A smaller value is more urgent: failed (1) replaces ready (2), but a second failed leaves
    // the first in place.
    if (!chosen || candidate.status < chosen->status)
        chosen = candidate;
}

// Whole strings are compared, so "May be out of date" is added once for two members that both have
// just that, but stays beside a longer detail that contains it.
void addDetail(QStringList& details, const std::optional<QString>& detail)
{
    if (detail && !details.contains(*detail))
        details.push_back(*detail);
}

} // namespace

QString workStatusWord(WorkStatus status)
{
    switch (status) {
    case WorkStatus::needsYou:
        return QStringLiteral("Needs you");
    case WorkStatus::failed:
        return QStringLiteral("Failed");
    case WorkStatus::ready:
        return QStringLiteral("Ready");
    case WorkStatus::working:
        return QStringLiteral("Working");
    case WorkStatus::none:
        break;
    }
    return QString();
}

const WorkStatusResult& WorkStatusResult::none()
{
    static const WorkStatusResult empty;
    return empty;
}

std::optional<QString> WorkStatusResult::text() const
{
    if (status == WorkStatus::none)
        return std::nullopt;
    // A failed run reads "Failed: Run failed"; without words the status word stands alone.
    return words ? workStatusWord(status) + QStringLiteral(": ") + *words : workStatusWord(status);
}

std::optional<WorkStatusResult> WorkStatusResult::needsYou(const WorkAsset& asset, const WorkMessage* message, Timestamp now)
{
    // The summary first: few assets have one, and the role is a lookup.
    if (asset.workSummary && asset.workSummary->state == WorkSummary::ItemState::shipped
        && workRole(asset.assetType) == WorkRole::local && !asset.isArchived())
        return result(WorkStatus::needsYou, QStringLiteral("Shipped. Mark done?"));
    // Strictly more than two minutes: at 120 seconds the asset is still left to the later probes,
    // of which working gives the same words, and at 121 it needs the user. As this probe runs
    // first, forAsset does not let such a wait reach the 900-second limit in failed.
    if (isWaitingForComputer(asset) && olderThan(asset.updatedAt, now, 120s))
        return result(WorkStatus::needsYou, waitingForWords(asset.progress));
    // The asset's own question goes before the message's. Without a message the second pointer is
    // null and is skipped.
    for (const HeapOptional<WorkRecordProgress>* progress : {&asset.progress, message ? &message->progress : nullptr}) {
        if (progress && *progress && (*progress)->phase == QLatin1String("awaiting_user"))
            return result(WorkStatus::needsYou, (*progress)->question.value_or(QStringLiteral("Waiting for you")));
    }
    return std::nullopt;
}

std::optional<WorkStatusResult> WorkStatusResult::failed(const WorkAsset& asset, const WorkMessage* message,
                                                         const QHash<QString, QString>& errors, Timestamp now)
{
    // A local kernel error goes before all the stored states. An entry with empty text still means
    // failure, just with general words.
    if (const auto error = errors.constFind(asset.id); error != errors.constEnd())
        return result(WorkStatus::failed, error->isEmpty() ? PlatformWords::local(QStringLiteral("Kernel failed on this Mac"))
                                                           : QStringLiteral("Kernel failed: ") + *error);
    // A failure whose phase is "stopped" is not reported as one; the checks below still run.
    if (asset.processingStatus == QLatin1String("failed") && !isStopped(asset.progress))
        return result(WorkStatus::failed, asset.isEmail() ? QStringLiteral("Draft failed") : QStringLiteral("Writing failed"));
    if (const auto run = runStatus(asset); run == WorkSummary::RunStatus::failed)
        return result(WorkStatus::failed, QStringLiteral("Run failed"));
    else if (run == WorkSummary::RunStatus::interrupted)
        return result(WorkStatus::failed, QStringLiteral("Run interrupted"));
    // The same exception for a stopped reply.
    if (message && message->processingStatus == QLatin1String("failed") && !isStopped(message->progress))
        return result(WorkStatus::failed, QStringLiteral("Reply failed"));
    // Work still marked in progress after more than 15 minutes without an update counts as failed.
    // This has to come before working, which would otherwise go on reporting it as active. The
    // asset and the message are each measured by their own update time.
    if ((inProgress(asset.processingStatus) && olderThan(asset.updatedAt, now, 900s))
        || (message && inProgress(message->processingStatus) && olderThan(message->updatedAt, now, 900s)))
        return result(WorkStatus::failed, QStringLiteral("Stopped responding"));
    return std::nullopt;
}

std::optional<WorkStatusResult> WorkStatusResult::ready(const WorkAsset& asset, const WorkMessage* message,
                                                        const WorkSeen& seen)
{
    // Settled work is never ready, however new its results are.
    if (asset.isSettled())
        return std::nullopt;
    const bool finished = asset.workSummary && asset.workSummary->finishedAt;
    const bool replied = message && message->processingStatus == QLatin1String("done");
    const bool built = asset.packetSummary && asset.packetSummary->state == PacketState::done;
    // The seen mark is looked up only for work that has something to have seen.
    if (!finished && !replied && !built)
        return std::nullopt;
    // While the marks are not read yet the floor is at the maximum, so none of the comparisons
    // below can succeed.
    const Timestamp lastSeen = seen.lastSeen(asset);
    // Strictly later: a finish at 10:00 with a last look at 10:00 counts as seen, one at 10:01
    // does not. The three results are tested apart, so a finish already seen does not hide a newer
    // reply.
    if (finished && *asset.workSummary->finishedAt > lastSeen)
        return result(WorkStatus::ready, asset.assetType.compare(QLatin1String("scientific"), Qt::CaseInsensitive) == 0
                                             ? QStringLiteral("Run finished")
                                             : QStringLiteral("Draft ready"));
    if (replied && message->updatedAt > lastSeen)
        return result(WorkStatus::ready, QStringLiteral("Reply ready"));
    // The asset's update time is used for the build, so a built asset updated again after the last
    // look is ready again.
    if (built && asset.updatedAt > lastSeen)
        return result(WorkStatus::ready, QStringLiteral("Built"));
    return std::nullopt;
}

std::optional<WorkStatusResult> WorkStatusResult::working(const WorkAsset& asset, const WorkMessage* message)
{
    // The asset's own writing goes before a reply, the reply before a notebook run and the run
    // before a packet, so only the first of several activities is named.
    if (inProgress(asset.processingStatus))
        return result(WorkStatus::working, workingWords(asset));
    if (message && inProgress(message->processingStatus)) {
        const bool namesTool = message->progress && message->progress->toolName;
        return result(WorkStatus::working,
                      namesTool ? QStringLiteral("Running tool: ") + *message->progress->toolName : QStringLiteral("Thinking"));
    }
    if (const auto run = runStatus(asset); run == WorkSummary::RunStatus::queued)
        return result(WorkStatus::working, QStringLiteral("Run queued"));
    else if (run == WorkSummary::RunStatus::running)
        return result(WorkStatus::working, QStringLiteral("Running"));
    if (asset.packetSummary && asset.packetSummary->state == PacketState::building) {
        const PacketRowSummary& packet = *asset.packetSummary;
        // A total of 0 leaves the count out, rather than showing "Building 0 of 0"; 2 done of 5
        // gives "Building 2 of 5".
        return result(WorkStatus::working, packet.total >= 1 ? QStringLiteral("Building %1 of %2").arg(packet.done).arg(packet.total)
                                                             : QStringLiteral("Building"));
    }
    return std::nullopt;
}

std::optional<QString> WorkStatusResult::secondaryOf(const WorkAsset& asset, const WorkLocalRuntime& runtime)
{
    QStringList details;
    if (asset.draftState == QLatin1String("outdated"))
        details.push_back(QStringLiteral("May be out of date"));
    // Left out while the packet is building, as the words of the working probe carry that count.
    if (const auto& packet = asset.packetSummary; packet && packet->total >= 1 && packet->state != PacketState::building)
        details.push_back(countText(packet->done, packet->total));
    // Both numbers must be there and the total above 0, and only assets with the local role show
    // them.
    if (const auto& summary = asset.workSummary; summary && summary->done && summary->total && *summary->total > 0
                                                  && workRole(asset.assetType) == WorkRole::local)
        details.push_back(countText(*summary->done, *summary->total));
    // An id in both sets is shown as running only.
    if (runtime.running.contains(asset.id))
        details.push_back(PlatformWords::local(QStringLiteral("Kernel running on this Mac")));
    else if (runtime.starting.contains(asset.id))
        details.push_back(PlatformWords::local(QStringLiteral("Kernel starting on this Mac")));
    if (details.isEmpty())
        return std::nullopt;
    return details.join(QStringLiteral(" · "));
}

WorkStatusResult WorkStatusResult::forAsset(const WorkAsset& asset, const WorkMessage* message, const WorkSeen& seen,
                                            const WorkLocalRuntime& runtime, Timestamp now)
{
    std::optional<WorkStatusResult> found = needsYou(asset, message, now);
    if (!found)
        found = failed(asset, message, runtime.errors, now);
    if (!found)
        found = ready(asset, message, seen);
    if (!found)
        found = working(asset, message);
    // The details are set even when no probe answered, so an asset with status none can still show
    // that it may be out of date. The asset id is set only beside a real status.
    WorkStatusResult status = found.value_or(none());
    status.secondary = secondaryOf(asset, runtime);
    if (status.status != WorkStatus::none)
        status.assetId = asset.id;
    return status;
}

WorkStatusResult WorkStatusResult::task(const WorkTask& task, bool canConfirm)
{
    // A confirmation goes before the task's own state, even a failed one, and only the first
    // pending operation is named.
    if (canConfirm && !task.pendingOperations.empty()) {
        const std::optional<QString>& intent = task.pendingOperations.front().intent;
        return result(WorkStatus::needsYou, intent ? QStringLiteral("Confirm: ") + *intent : QStringLiteral("Confirm to continue"));
    }
    if (task.processingStatus == QLatin1String("failed"))
        return isStopped(task.progress) ? none() : result(WorkStatus::failed, QStringLiteral("Plan failed"));
    if (inProgress(task.processingStatus))
        return result(WorkStatus::working, QStringLiteral("Writing the plan"));
    return none();
}

WorkStatusResult WorkStatusResult::forRow(const WorkRow& row, const QHash<QString, WorkMessage>& messages,
                                          const WorkSeen& seen, const WorkLocalRuntime& runtime, Timestamp now)
{
    // One result for each asset, the root first and then the children in their order, which is
    // what the overload below expects. An asset with no message is passed on with a null pointer.
    std::vector<WorkStatusResult> members;
    const auto addMember = [&](const WorkAsset& asset) {
        const auto message = messages.constFind(asset.id);
        members.push_back(forAsset(asset, message == messages.constEnd() ? nullptr : &*message, seen, runtime, now));
    };
    addMember(row.root);
    for (const WorkAsset& child : row.children)
        addMember(child);
    return forRow(row, members);
}

// The list must hold at least the root's result, as front() on an empty vector is undefined. The
// task's result is not part of it and is worked out here.
WorkStatusResult WorkStatusResult::forRow(const WorkRow& row, const std::vector<WorkStatusResult>& memberStatuses)
{
    std::optional<WorkStatusResult> chosen;
    QStringList details;
    // The details are collected from all members, not just from the one that wins.
    const auto consider = [&](const WorkStatusResult& candidate) {
        takeIfMoreUrgent(chosen, candidate);
        addDetail(details, candidate.secondary);
    };
    // The root, then the task, then the children.
    consider(memberStatuses.front());
    if (row.task)
        consider(task(*row.task, row.hasEngagedPlan()));
    // Starts at the second result, since the root has been considered already.
    for (auto child = memberStatuses.begin() + 1; child != memberStatuses.end(); ++child)
        consider(*child);
    // Always set, because the root was considered. With a working root, a task that needs the user
    // and a failed child, the task's result is taken, and with it no asset id.
    WorkStatusResult status = *chosen;
    // Replaces the winner's own details with the joined ones, which include them.
    status.secondary = details.isEmpty() ? std::nullopt : std::optional<QString>(details.join(QStringLiteral(" · ")));
    return status;
}

} // namespace keldra
