/*
 * Places a work list row by testing rules in a fixed order and returning at the first that holds,
 * so the order of the tests decides wherever rules overlap.
 */
#include "work/WorkPlacement.h"

#include "work/WorkRole.h"
#include "work/WorkRow.h"
#include "work/WorkStatusResult.h"

#include <algorithm>
#include <chrono>

namespace keldra {

namespace {

// A plan nobody engaged is the backend's proposal, not the user's work.
bool isCounted(const WorkAsset& member)
{
    return workRole(member.assetType) != WorkRole::plan || member.isEngaged();
}

bool isSettledMember(const WorkAsset& member)
{
    // An unengaged plan counts as settled, so it cannot keep a row out of the archive.
    return !isCounted(member) || member.isSettled();
}

} // namespace

WorkPlacement WorkPlacement::decide(const WorkRow& row, WorkStatus status, Timestamp lastChange, Timestamp now)
{
    using namespace std::chrono_literals;
    // With no children all_of is true, so a settled root is enough. The hidden plan is not asked.
    const bool settled = isSettledMember(row.root) && std::all_of(row.children.begin(), row.children.end(), isSettledMember);
    const bool touched = row.root.isArchived()
                         || std::any_of(row.children.begin(), row.children.end(), [](const WorkAsset& child) { return child.isArchived(); })
                         || (row.hiddenPlan && row.hiddenPlan->isArchived());
    // Tested before the status, so even a failed row is archived here.
    if (touched && settled)
        return {WorkSection::archived, WorkArchiveReason::person};
    if (status == WorkStatus::needsYou || status == WorkStatus::failed || status == WorkStatus::ready)
        return {WorkSection::needsYou, std::nullopt};
    if (status == WorkStatus::working)
        return {WorkSection::working, std::nullopt};
    if (settled)
        return {WorkSection::archived, WorkArchiveReason::allSent};
    if (row.task && row.task->isClosed())
        return {WorkSection::archived, WorkArchiveReason::taskClosed};
    // Compared this way round so that the distant past does not overflow.
    if (lastChange < now - std::chrono::seconds(1'209'600))
        return {WorkSection::quiet, std::nullopt};
    return {WorkSection::inProgress, std::nullopt};
}

} // namespace keldra
