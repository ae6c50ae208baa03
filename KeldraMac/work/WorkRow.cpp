#include "work/WorkRow.h"

#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

std::optional<WorkAsset> WorkRow::plan() const
{
    if (workRole(root.assetType) == WorkRole::plan)
        return root;
    return hiddenPlan;
}

QString WorkRow::planTitle() const
{
    if (const std::optional<WorkAsset> shownPlan = plan(); shownPlan && !shownPlan->title.isEmpty())
        return shownPlan->title;
    if (task && !task->name.isEmpty())
        return task->name;
    return QStringLiteral("Plan");
}

std::vector<WorkAsset> WorkRow::assets() const
{
    std::vector<WorkAsset> hosted;
    if (workRole(root.assetType) == WorkRole::hosted)
        hosted.push_back(root);
    std::copy_if(children.begin(), children.end(), std::back_inserter(hosted),
                 [](const WorkAsset& child) { return workRole(child.assetType) == WorkRole::hosted; });
    return hosted;
}

bool WorkRow::holds(const QString& assetId) const
{
    const auto matches = [&](const WorkAsset& asset) { return asset.id == assetId; };
    return matches(root) || std::any_of(children.begin(), children.end(), matches)
           || (hiddenPlan && matches(*hiddenPlan));
}

} // namespace keldra
