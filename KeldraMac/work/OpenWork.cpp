#include "work/OpenWork.h"

#include "app/AppState.h"

namespace keldra {

namespace {

QString openedWorkTitle(const WorkAsset& asset, const QString& fallback)
{
    return asset.title.isEmpty() ? fallback : asset.title;
}

} // namespace

void openWork(const WorkTarget& target, AppState& appState)
{
    const WorkRow& row = target.item.row;
    if (target.child) {
        appState.openTab(MacSection::write, target.child->id, openedWorkTitle(*target.child, row.planTitle()),
                         MacViewHint::default_);
        return;
    }
    if (row.taskId) {
        appState.openTab(MacSection::tasks, *row.taskId, row.planTitle(), MacViewHint::default_);
        return;
    }
    appState.openTab(MacSection::write, row.root.id, openedWorkTitle(row.root, QStringLiteral("Untitled")),
                     MacViewHint::default_);
}

} // namespace keldra
