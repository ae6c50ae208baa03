#pragma once

#include "AppStateTabsFixture.h"

#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

namespace keldra::test {

// An app state whose work list holds plan containers built from a few lines.
class AppStatePlansTest : public AppStateTabsTest {
protected:
    static WorkAsset plan(const QString& id, std::optional<std::vector<QString>> stepIds = std::vector<QString>{"s1", "s2"})
    {
        WorkAsset asset{id, "taskplan", "The plan"};
        asset.planStepCount = stepIds ? std::optional<qint64>(qint64(stepIds->size())) : std::nullopt;
        asset.planStepIds = std::move(stepIds);
        return asset;
    }

    static WorkAsset document(const QString& id, std::optional<QString> actionId = std::nullopt)
    {
        return WorkAsset{id, "memo", "Memo " + id, std::nullopt, std::move(actionId)};
    }

    // A task group headed by the given root, with the documents as its children.
    static WorkListItem group(const QString& taskId, WorkAsset root, std::vector<WorkAsset> children = {},
                              std::optional<WorkAsset> hiddenPlan = std::nullopt)
    {
        WorkRow row{"task:" + taskId, WorkRow::Kind::taskGroup, std::move(root), std::move(children),
                    std::move(hiddenPlan), WorkTask{taskId, "Task " + taskId, "todo"}, taskId};
        return WorkListItem{std::move(row)};
    }

    void setWorkList(std::vector<WorkListItem> items)
    {
        SharedWorkList::of(state).model()->setSnapshot(WorkListSnapshot{std::move(items)});
    }

    // Task T1 headed by plan P1 with documents D1 (step s1) and D2 (step s9); task T2 likewise.
    void setTwoContainers()
    {
        setWorkList({group("T1", plan("P1"), {document("D1", QString("s1")), document("D2", QString("s9"))}),
                     group("T2", plan("P2"), {document("E1", QString("s1"))})});
    }

    PlanContainers plans() { return PlanContainers(state); }

    QString openPlanTab(const QString& taskId)
    {
        return state.openTab(MacSection::tasks, taskId, "Plan", MacViewHint::plan);
    }
};

} // namespace keldra::test
