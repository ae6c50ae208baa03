#include "work/WorkMemberStatus.h"

#include <algorithm>

namespace keldra {

namespace {

bool idLess(const WorkMemberStatus::Entry& a, const WorkMemberStatus::Entry& b)
{
    return a.first < b.first;
}

// Up to this many entries are sorted by insertion, in place: a stable sort first asks for a buffer
// and moves the entries through it, several times the cost for an item's handful of members.
constexpr std::size_t insertionSortLimit = 16;

void sortStably(std::vector<WorkMemberStatus::Entry>& entries)
{
    if (entries.size() > insertionSortLimit) {
        std::stable_sort(entries.begin(), entries.end(), idLess);
        return;
    }
    // After the entries of equal id already placed, so equal ids keep their order.
    for (auto next = entries.begin(); next != entries.end(); ++next)
        std::rotate(std::upper_bound(entries.begin(), next, *next, idLess), next, next + 1);
}

} // namespace

WorkMemberStatus::WorkMemberStatus(std::vector<Entry> entries) : entries_(std::move(entries))
{
    sortStably(entries_);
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
