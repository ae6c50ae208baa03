#include "work/WorkMemberStatus.h"

#include <algorithm>

namespace keldra {

WorkMemberStatus::WorkMemberStatus(std::vector<Entry> entries) : entries_(std::move(entries))
{
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    // Keep the last of each run of equal ids.
    const auto last = std::unique(entries_.rbegin(), entries_.rend(), [](const Entry& a, const Entry& b) { return a.first == b.first; });
    entries_.erase(entries_.begin(), last.base());
}

std::vector<WorkMemberStatus::Entry>::const_iterator WorkMemberStatus::lowerBound(const QString& assetId) const
{
    return std::lower_bound(entries_.begin(), entries_.end(), assetId,
                            [](const Entry& entry, const QString& id) { return entry.first < id; });
}

const WorkStatusResult* WorkMemberStatus::find(const QString& assetId) const
{
    const auto found = lowerBound(assetId);
    return found != entries_.end() && found->first == assetId ? &found->second : nullptr;
}

WorkStatusResult WorkMemberStatus::value(const QString& assetId) const
{
    const WorkStatusResult* found = find(assetId);
    return found ? *found : WorkStatusResult{};
}

void WorkMemberStatus::insert(const QString& assetId, WorkStatusResult status)
{
    const auto at = entries_.begin() + (lowerBound(assetId) - entries_.cbegin());
    if (at != entries_.end() && at->first == assetId)
        at->second = std::move(status);
    else
        entries_.emplace(at, assetId, std::move(status));
}

} // namespace keldra
