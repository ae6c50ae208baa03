#pragma once

#include "work/WorkStatusResult.h"

#include <QString>

#include <utility>
#include <vector>

namespace keldra {

// The statuses of one work item's assets by asset id. An item has a handful of members and a
// list thousands of items, so the entries are kept side by side, in the order of their ids: a
// hash table's least room is several kilobytes an item.
class WorkMemberStatus {
public:
    using Entry = std::pair<QString, WorkStatusResult>;

    WorkMemberStatus() = default;
    // The entries in any order; of those with the same id the last holds.
    explicit WorkMemberStatus(std::vector<Entry> entries);

    // None when the asset has no status here.
    const WorkStatusResult* find(const QString& assetId) const;
    // The asset's status, or a default one.
    WorkStatusResult value(const QString& assetId) const;
    // Replaces the asset's status when it has one.
    void insert(const QString& assetId, WorkStatusResult status);
    void clear() { entries_.clear(); }
    qsizetype size() const { return qsizetype(entries_.size()); }

    bool operator==(const WorkMemberStatus&) const = default;

private:
    std::vector<Entry>::const_iterator lowerBound(const QString& assetId) const;

    std::vector<Entry> entries_;
};

} // namespace keldra
