/*
 * Covers two choices about a memory's work: which list rows count as its active ones, and which
 * asset of a row a target should open. The helpers build rows with few fields set, and rowIds
 * reduces a result to its ids so that content and order are compared at once. A target without a
 * child stands for the row's root asset.
 */
#include "memories/MemoryWork.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// With the default unknown state no packet summary is attached at all, so the asset has just its
// draft state to be judged by.
WorkAsset workAsset(const char* id, std::optional<QString> draftState = std::nullopt,
                    PacketState packet = PacketState::unknown)
{
    WorkAsset asset;
    asset.id = QString::fromLatin1(id);
    asset.assetType = QStringLiteral("email");
    asset.draftState = std::move(draftState);
    if (packet != PacketState::unknown)
        asset.packetSummary = PacketRowSummary{.state = packet};
    return asset;
}

WorkListItem workItem(const char* id, std::optional<QString> taskId, std::optional<QString> memoryId,
                      std::vector<WorkAsset> children = {})
{
    WorkRow row;
    row.id = QString::fromLatin1(id);
    row.root = workAsset(id);
    row.children = std::move(children);
    row.taskId = std::move(taskId);
    row.memoryId = std::move(memoryId);
    return WorkListItem{row};
}

std::vector<QString> rowIds(const std::vector<WorkListItem>& items)
{
    std::vector<QString> ids;
    for (const WorkListItem& item : items)
        ids.push_back(item.row.id);
    return ids;
}

TEST(MemoryWorkTest, ActiveRowsAreTheMemorysTasks)
{
    const std::vector<WorkListItem> items{
        workItem("from-memory", QStringLiteral("t1"), QStringLiteral("m1")),
        workItem("no-task", std::nullopt, QStringLiteral("m1")),
        workItem("other-memory", QStringLiteral("t2"), QStringLiteral("m2")),
        workItem("named-task", QStringLiteral("t3"), std::nullopt),
    };
    // no-task belongs to the memory but has no task id, so it is left out.
    EXPECT_EQ(rowIds(memoryActiveWorkRows(items, QStringLiteral("m1"), {})), (std::vector<QString>{"from-memory"}));
    // Naming t3 and t2 adds those tasks' rows whatever memory they carry, even none. The result
    // keeps the items' order, not that of the ids.
    EXPECT_EQ(rowIds(memoryActiveWorkRows(items, QStringLiteral("m1"), {QStringLiteral("t3"), QStringLiteral("t2")})),
              (std::vector<QString>{"from-memory", "other-memory", "named-task"}));
}

TEST(MemoryWorkTest, TargetOpensAPreferredThenAnActiveAsset)
{
    // child is the id expected in the chosen target, with nullopt for the root; rootState stays
    // unset where the root should count as active.
    struct Case {
        const char* name;
        std::vector<WorkAsset> children;
        std::set<QString> preferred;
        std::optional<QString> child;
        std::optional<QString> rootState;
    };
    // A preferred id that matches nothing is ignored. In the skipping row the root is sent, two
    // children are passed over by draft state and packed by its packet, which leaves live.
    const Case cases[] = {
        {"preferred wins", {workAsset("a"), workAsset("b")}, {QStringLiteral("b")}, QStringLiteral("b")},
        {"first active after the root", {workAsset("a")}, {QStringLiteral("missing")}, std::nullopt},
        {"sent, archived and archived packets are skipped",
            {workAsset("sent", QStringLiteral("sent")), workAsset("edited", QStringLiteral("sent_edited")),
             workAsset("packed", std::nullopt, PacketState::archived), workAsset("live", QStringLiteral("draft"))},
            {}, QStringLiteral("live"), QStringLiteral("sent")},
        {"an active root needs no child", {workAsset("b")}, {}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WorkListItem item = workItem("root", QStringLiteral("t1"), QStringLiteral("m1"), row.children);
        item.row.root.draftState = row.rootState;
        const WorkTarget chosen = memoryWorkTarget(WorkTarget{item, std::nullopt}, row.preferred);
        EXPECT_EQ(chosen.child ? std::optional(chosen.child->id) : std::nullopt, row.child);
    }

    WorkListItem archivedRoot = workItem("root", QStringLiteral("t1"), std::nullopt,
                                         {workAsset("old", QStringLiteral("archived"))});
    archivedRoot.row.root.draftState = QStringLiteral("archived");
    EXPECT_EQ(memoryWorkTarget(WorkTarget{archivedRoot, std::nullopt}, {}).child, std::nullopt)
        << "nothing active: the first asset, the root itself";

    // A target that already names a child comes back unchanged, although x is no child of the row
    // and a is preferred.
    const WorkTarget named{workItem("root", QStringLiteral("t1"), std::nullopt, {workAsset("a")}), workAsset("x")};
    EXPECT_EQ(memoryWorkTarget(named, {QStringLiteral("a")}), named);
}

} // namespace
} // namespace keldra
