/*
 * Turns one input into the sorted work list, then answers which sections and how many items a
 * scope shows. For each row the build works out member statuses, the headline status, the last
 * change and the placement, in that order, because each later value draws on earlier ones. Sorting
 * happens on keys before the rows are moved into items. The section and count queries read the
 * finished list and change nothing.
 */
#include "work/WorkListSnapshot.h"

#include "work/WorkInput.h"

#include <algorithm>

namespace keldra {

namespace {

bool isInScope(const WorkListItem& item, WorkScope scope)
{
    const std::span<const WorkSection> shown = workScopeSections(scope);
    return std::find(shown.begin(), shown.end(), item.placement.section) != shown.end();
}

// The result points into the hash, so it holds only while the hash is unchanged.
const WorkMessage* messageOf(const QHash<QString, WorkMessage>& messages, const QString& assetId)
{
    const auto found = messages.constFind(assetId);
    return found == messages.constEnd() ? nullptr : &*found;
}

// Visits the root first, then the children in row order. partsOfRow relies on two walks giving the
// same order.
template <typename Visit>
void forEachMember(const WorkRow& row, Visit visit)
{
    visit(row.root);
    for (const WorkAsset& child : row.children)
        visit(child);
}

// An item's parts besides its row, worked out before the list order is known.
struct WorkItemParts {
    WorkStatusResult status;
    WorkMemberStatus memberStatus;
    WorkPlacement placement;
    Timestamp lastChange = Timestamp::min();
};

// `members` is scratch room, kept from row to row.
WorkItemParts partsOfRow(const WorkRow& row, const WorkInput& input, const WorkLocalRuntime& runtime, Timestamp now,
                         std::vector<WorkStatusResult>& members)
{
    WorkItemParts parts;
    // Clearing keeps the vector's capacity, so later rows seldom allocate.
    members.clear();
    forEachMember(row, [&](const WorkAsset& member) {
        members.push_back(WorkStatusResult::forAsset(member, messageOf(input.messages, member.id), input.seen, runtime, now));
    });
    // Must come before the statuses are moved out of `members` below.
    parts.status = WorkStatusResult::forRow(row, members);
    std::vector<WorkMemberStatus::Entry> entries;
    entries.reserve(members.size());
    // Pairs by position: the second walk meets the members as the first did, so the n-th status
    // belongs to the n-th member.
    auto status = members.begin();
    forEachMember(row, [&](const WorkAsset& member) { entries.emplace_back(member.id, std::move(*status++)); });
    parts.memberStatus = WorkMemberStatus(std::move(entries));
    parts.lastChange = workLastChange(row, input.messages);
    // Needs both the headline status and the last change, so it comes last.
    parts.placement = WorkPlacement::decide(row, parts.status.status, parts.lastChange, now);
    return parts;
}

} // namespace

Timestamp workLastChange(const WorkRow& row, const QHash<QString, WorkMessage>& messages)
{
    Timestamp latest = Timestamp::min();
    // With a root changed at 5, a child at 9 and the child's message at 12, the result is 12.
    forEachMember(row, [&](const WorkAsset& member) {
        latest = std::max(latest, member.updatedAt);
        if (const WorkMessage* message = messageOf(messages, member.id))
            latest = std::max(latest, message->updatedAt);
    });
    return latest;
}

std::vector<WorkListItem> WorkListSnapshot::build(const WorkInput& input, const WorkLocalRuntime& localRuntime, Timestamp now)
{
    std::vector<WorkRow> rows = WorkRow::build(input.assets, input.tasks, input.threadSubjects, input.memoryTitles);
    // A row is about 2 KB: the order is worked out on small keys (equal ones keep the rows' order),
    // and each row is moved once, into its item in list order.
    std::vector<WorkItemParts> parts;
    parts.reserve(rows.size());
    std::vector<std::pair<WorkListOrderKey, std::size_t>> order;
    order.reserve(rows.size());
    std::vector<WorkStatusResult> members;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        parts.push_back(partsOfRow(rows[index], input, localRuntime, now, members));
        // No item exists yet, so the key is filled by hand with the same three values
        // WorkListOrderKey::of takes. It views the id text inside the row, so the rows must stay
        // put until the sort is done.
        order.emplace_back(WorkListOrderKey{parts.back().placement.section, parts.back().lastChange, rows[index].id}, index);
    }
    // std::sort does not keep equal elements in order, so the row index decides between equal
    // keys: rows 2 and 5 with the same key stay 2, then 5.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const std::weak_ordering keys = a.first <=> b.first;
        return keys < 0 || (keys == 0 && a.second < b.second);
    });
    std::vector<WorkListItem> items;
    items.reserve(rows.size());
    for (const auto& [key, index] : order) {
        // `parts` is still in row order, so the one index finds both the row and its parts. Each
        // index occurs once in `order`, so nothing is read after it was moved from.
        WorkItemParts& part = parts[index];
        items.push_back(WorkListItem{std::move(rows[index]), std::move(part.status), std::move(part.memberStatus),
                                     part.placement, part.lastChange});
    }
    return items;
}

std::vector<WorkListSection> WorkListSnapshot::sections(WorkScope scope) const
{
    std::vector<WorkListSection> shown;
    for (WorkSection section : workScopeSections(scope)) {
        WorkListSection part{section, {}};
        // Copying in list order keeps the section sorted without another sort.
        std::copy_if(items.begin(), items.end(), std::back_inserter(part.items),
                     [&](const WorkListItem& item) { return item.placement.section == section; });
        if (!part.items.empty())
            shown.push_back(std::move(part));
    }
    return shown;
}

int WorkListSnapshot::count(WorkScope scope) const
{
    return int(std::count_if(items.begin(), items.end(), [&](const WorkListItem& item) { return isInScope(item, scope); }));
}

std::map<WorkScope, int> WorkListSnapshot::countsByScope() const
{
    std::map<WorkScope, int> counts;
    // Assigning for each scope is what puts the zeros in the map. Each count walks the whole list
    // again.
    for (WorkScope scope : allWorkScopes)
        counts[scope] = count(scope);
    return counts;
}

} // namespace keldra
