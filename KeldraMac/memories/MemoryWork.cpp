/*
 * Picks the work items that belong to a memory and decides which asset opens for one of them. Both
 * functions work on the values passed in and keep no state.
 */
#include "memories/MemoryWork.h"

#include <algorithm>

namespace keldra {

namespace {

// Not archived, not sent, and its packet, if any, not archived.
bool isActiveMemoryWorkAsset(const WorkAsset& asset)
{
    // An asset without a draft state passes this test and is judged by its packet alone.
    if (asset.draftState
        && (*asset.draftState == QLatin1String("archived") || *asset.draftState == QLatin1String("sent")
            || *asset.draftState == QLatin1String("sent_edited")))
        return false;
    return !asset.packetSummary || asset.packetSummary->state != PacketState::archived;
}

} // namespace

std::vector<WorkListItem> memoryActiveWorkRows(const std::vector<WorkListItem>& items, const QString& memoryId,
                                               const std::set<QString>& taskIds)
{
    std::vector<WorkListItem> kept;
    for (const WorkListItem& item : items) {
        const WorkRow& row = item.row;
        // An item without a task is dropped even when its memory id matches.
        if (!row.taskId)
            continue;
        if (row.memoryId == memoryId || (!taskIds.empty() && taskIds.contains(*row.taskId)))
            kept.push_back(item);
    }
    return kept;
}

WorkTarget memoryWorkTarget(const WorkTarget& target, const std::set<QString>& preferredAssetIds)
{
    if (target.child)
        return target;
    // Kept in one local because the iterators compared below must belong to the same vector.
    const std::vector<WorkAsset> assets = target.item.row.assets();
    if (assets.empty())
        return target;
    // end() means "not found yet", and each later step runs only while that holds. With assets A
    // (sent) and B (active), B is chosen; if A is preferred, A wins although it was sent. Among
    // several preferred assets the row's order decides.
    auto chosen = assets.end();
    if (!preferredAssetIds.empty())
        chosen = std::find_if(assets.begin(), assets.end(), [&](const WorkAsset& asset) { return preferredAssetIds.contains(asset.id); });
    if (chosen == assets.end())
        chosen = std::find_if(assets.begin(), assets.end(), isActiveMemoryWorkAsset);
    if (chosen == assets.end())
        chosen = assets.begin();
    if (chosen->id == target.item.row.root.id)
        return target;
    return WorkTarget{target.item, *chosen};
}

} // namespace keldra
