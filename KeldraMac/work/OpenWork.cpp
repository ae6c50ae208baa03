#include "work/OpenWork.h"

#include "app/AppState.h"
#include "work/PlanContainers.h"
#include "work/WorkRole.h"

namespace keldra {

namespace {

bool isPlan(const WorkAsset& asset)
{
    return workRole(asset.assetType) == WorkRole::plan;
}

} // namespace

void openWork(const WorkTarget& target, AppState& appState, const std::optional<MacContainerOrigin>& origin)
{
    const WorkRow& row = target.item.row;
    const WorkAsset& asset = target.asset();
    if (row.kind == WorkRow::Kind::workItem) {
        if (row.threadId)
            appState.open(MacSection::read, row.threadId, row.threadSubject, MacViewHint::default_);
        return;
    }
    if (row.taskId) {
        const MacTabTarget destination = isPlan(asset)
            ? MacTabTarget{MacSection::tasks, *row.taskId, row.planTitle(), MacViewHint::plan}
            : PlanContainers::documentTarget(asset);
        PlanContainers(appState).openInPlanContainer(destination, *row.taskId,
                                                     origin.value_or(MacContainerOrigin::workList()));
        return;
    }
    appState.open(MacSection::write, asset.id, asset.displayTitle(), MacViewHint::default_);
}

void openWorkInNewTab(const WorkTarget& target, AppState& appState)
{
    const WorkRow& row = target.item.row;
    const WorkAsset& asset = target.asset();
    if (row.kind == WorkRow::Kind::workItem) {
        openWorkThread(row, appState);
        return;
    }
    if (isPlan(asset) && row.taskId) {
        appState.openTab(MacSection::tasks, *row.taskId, row.planTitle(), MacViewHint::plan);
        return;
    }
    appState.openTab(MacSection::write, asset.id, asset.displayTitle(), MacViewHint::default_);
}

void openWorkThread(const WorkRow& row, AppState& appState)
{
    if (row.threadId)
        appState.openTab(MacSection::read, *row.threadId, row.threadSubject.value_or(QStringLiteral("Thread")),
                         MacViewHint::default_);
}

} // namespace keldra
