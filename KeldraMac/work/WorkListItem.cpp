#include "work/WorkListItem.h"

#include <algorithm>

namespace keldra {

namespace {

template <typename Predicate>
std::optional<WorkListItem> firstItem(const std::vector<WorkListItem>& items, Predicate predicate)
{
    const auto found = std::find_if(items.begin(), items.end(), predicate);
    if (found == items.end())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<WorkListItem> workListItemContainingAsset(const QString& assetId, const std::vector<WorkListItem>& items)
{
    return firstItem(items, [&](const WorkListItem& item) { return item.row.holds(assetId); });
}

std::optional<WorkListItem> workListItemWithRowId(const QString& taskId, const std::vector<WorkListItem>& items)
{
    return firstItem(items, [&](const WorkListItem& item) {
        return item.row.kind == WorkRow::Kind::taskGroup && item.row.taskId == taskId;
    });
}

} // namespace keldra
