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

const WorkMessage* messageOf(const QHash<QString, WorkMessage>& messages, const QString& assetId)
{
    const auto found = messages.constFind(assetId);
    return found == messages.constEnd() ? nullptr : &*found;
}

template <typename Visit>
void forEachMember(const WorkRow& row, Visit visit)
{
    visit(row.root);
    for (const WorkAsset& child : row.children)
        visit(child);
}

WorkListItem itemOfRow(WorkRow row, const WorkInput& input, const WorkLocalRuntime& runtime, Timestamp now)
{
    WorkListItem item;
    std::vector<WorkStatusResult> members;
    members.reserve(row.children.size() + 1);
    forEachMember(row, [&](const WorkAsset& member) {
        members.push_back(WorkStatusResult::forAsset(member, messageOf(input.messages, member.id), input.seen, runtime, now));
    });
    item.status = WorkStatusResult::forRow(row, members);
    item.memberStatus.reserve(qsizetype(members.size()));
    auto status = members.begin();
    forEachMember(row, [&](const WorkAsset& member) { item.memberStatus.insert(member.id, std::move(*status++)); });
    item.lastChange = workLastChange(row, input.messages);
    item.placement = WorkPlacement::decide(row, item.status.status, item.lastChange, now);
    item.row = std::move(row);
    return item;
}

} // namespace

Timestamp workLastChange(const WorkRow& row, const QHash<QString, WorkMessage>& messages)
{
    Timestamp latest = Timestamp::min();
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
    std::vector<WorkListItem> items;
    items.reserve(rows.size());
    for (WorkRow& row : rows)
        items.push_back(itemOfRow(std::move(row), input, localRuntime, now));
    std::sort(items.begin(), items.end(), WorkListItem::precedes);
    return items;
}

std::vector<WorkListSection> WorkListSnapshot::sections(WorkScope scope) const
{
    std::vector<WorkListSection> shown;
    for (WorkSection section : workScopeSections(scope)) {
        WorkListSection part{section, {}};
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
    for (WorkScope scope : allWorkScopes)
        counts[scope] = count(scope);
    return counts;
}

} // namespace keldra
