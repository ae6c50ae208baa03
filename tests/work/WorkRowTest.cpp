/*
 * Checks how flat lists of assets and tasks become the rows of the work list. Assets of one task
 * are gathered into a group, while loose documents and work items get rows of their own that come
 * first. Within a group the tests settle which asset heads the row, whether the plan is shown or
 * hidden, and how the documents are ordered. They also cover where a row takes its thread, memory
 * and title from. Everything is built in memory, with ages given relative to workNow().
 */
#include "WorkFixtures.h"

#include "work/WorkRow.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::workAsset;
using test::workNow;
using test::workPlan;
using test::workTask;

using test::t1;

// Passes no thread subjects and no memory titles, so only the test of origins calls build()
// directly.
std::vector<WorkRow> grouped(const std::vector<WorkAsset>& assets, const std::vector<WorkTask>& tasks = {})
{
    return WorkRow::build(assets, tasks, {}, {});
}

std::vector<QString> idsOf(const std::vector<WorkAsset>& assets)
{
    std::vector<QString> ids;
    for (const WorkAsset& asset : assets)
        ids.push_back(asset.id);
    return ids;
}

// A task without assets, a note, and a plan that is neither engaged nor joined by documents all
// leave the list empty.
TEST(WorkRowTest, AssetsOutsideTheWorkListMakeNoRows)
{
    EXPECT_TRUE(grouped({}, {workTask(t1)}).empty());
    EXPECT_TRUE(grouped({workAsset("n", "note"), workPlan("p", t1)}).empty());
    // A plan without a task has no group to head, so it gives no row.
    WorkAsset loosePlan = workPlan("p", t1);
    loosePlan.taskId = QString();
    EXPECT_TRUE(grouped({loosePlan}).empty());
}

TEST(WorkRowTest, ALonePlanShowsOnlyOnceEngaged)
{
    EXPECT_TRUE(grouped({workPlan("p", t1)}, {workTask(t1)}).empty());
    // The last argument marks the plan as engaged. That alone makes the row appear, with a single
    // step and no documents.
    const auto rows = grouped({workPlan("p", t1, 1, true)}, {workTask(t1)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].root.id, QStringLiteral("p"));
    EXPECT_TRUE(rows[0].children.empty());
    EXPECT_TRUE(rows[0].hasEngagedPlan());
}

TEST(WorkRowTest, APlanHeadsItsRowWithTwoStepsOrTwoDocuments)
{
    // The ages differ so that newest first can be told from input order: d1 is passed before d2
    // but must come after it.
    const WorkAsset older = workAsset("d1", "memo", t1, workNow() - 2h);
    const WorkAsset newer = workAsset("d2", "email", t1, workNow() - 1h);
    struct Case {
        const char* name;
        std::vector<WorkAsset> assets;
        const char* root;
        std::vector<QString> children;
        bool hidesPlan;
    };
    // A plan with one step and one document stays out of sight: the document heads the row and the
    // plan is kept in hiddenPlan. A second step or a second document brings the plan to the head,
    // with the documents as children. Without a plan the newest document, d2, heads the row.
    const Case cases[] = {
        {"one step, one document", {workPlan("p", t1, 1), older}, "d1", {}, true},
        {"two steps", {workPlan("p", t1, 2), older}, "p", {"d1"}, false},
        {"two documents", {workPlan("p", t1, 1), older, newer}, "p", {"d2", "d1"}, false},
        {"no plan", {older, newer}, "d2", {"d1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = grouped(c.assets, {workTask(t1)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, QStringLiteral("task:t1"));
        EXPECT_EQ(rows[0].kind, WorkRow::Kind::taskGroup);
        EXPECT_EQ(rows[0].root.id, QString::fromLatin1(c.root));
        EXPECT_EQ(idsOf(rows[0].children), c.children);
        EXPECT_EQ(rows[0].hiddenPlan.has_value(), c.hidesPlan);
    }
}

TEST(WorkRowTest, TheNewestPlanWinsAndTheFirstOnEqualDates)
{
    WorkAsset first = workPlan("p1", t1, 2);
    WorkAsset second = workPlan("p2", t1, 2);
    const WorkAsset document = workAsset("d", "memo", t1);
    // Both plans have the same date here, so the one earlier in the input wins. One second more on
    // the second plan turns that around.
    EXPECT_EQ(grouped({first, second, document})[0].root.id, QStringLiteral("p1"));
    second.updatedAt = first.updatedAt + 1s;
    const auto rows = grouped({first, second, document});
    EXPECT_EQ(rows[0].root.id, QStringLiteral("p2"));
    // The plan that lost is left out of the row altogether and does not become a child.
    EXPECT_FALSE(rows[0].holds(QStringLiteral("p1")));
}

TEST(WorkRowTest, DocumentsAndWorkItemsComeFirstInAssetOrder)
{
    WorkAsset item = workAsset("w", "work-item", t1);
    // The group's document is passed first, yet its row comes last. Loose and w keep their input
    // order ahead of it. The two tasks share an id to test duplicates.
    const auto rows = grouped({workAsset("g", "memo", t1), workAsset("loose", "memo"), item},
                              {workTask(t1), workTask(t1, QStringLiteral("DONE"))});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, WorkRow::Kind::document);
    EXPECT_EQ(rows[0].id, QStringLiteral("loose"));
    EXPECT_EQ(rows[0].taskId, std::nullopt);
    EXPECT_EQ(rows[1].kind, WorkRow::Kind::workItem);
    EXPECT_EQ(rows[1].taskId, t1);
    ASSERT_TRUE(rows[1].task);
    EXPECT_EQ(rows[1].task->status, QStringLiteral("todo")) << "the first task of an id is used";
    // A work item row lists no documents of its own.
    EXPECT_TRUE(rows[1].assets().empty());
    EXPECT_EQ(rows[2].id, QStringLiteral("task:t1"));
    // The work item shares task t1 with the group but must not show up in both rows.
    EXPECT_FALSE(rows[2].holds(QStringLiteral("w")));
}

TEST(WorkRowTest, ThreadAndMemoryFollowTheDocumentsThenTheTask)
{
    // The task offers both a thread and a memory, so each build below shows which source wins.
    WorkTask task = workTask(t1);
    task.threadId = QStringLiteral("th-task");
    task.memoryId = QStringLiteral("m1");
    WorkAsset withThread = workAsset("d1", "memo", t1, workNow() - 3h);
    withThread.threadId = QStringLiteral("th-doc");
    const QHash<QString, QString> subjects{{QStringLiteral("th-doc"), QStringLiteral("Budget")},
                                           {QStringLiteral("th-task"), QString()}};
    const QHash<QString, QString> titles{{QStringLiteral("m1"), QStringLiteral("Standup")}};

    // Only d1 has a thread, and it goes before the task's. Because that thread has a subject, it
    // is also the origin, ahead of the memory.
    auto rows = WorkRow::build({workAsset("d0", "memo", t1), withThread}, {task}, subjects, titles);
    EXPECT_EQ(rows[0].threadId, QStringLiteral("th-doc"));
    EXPECT_EQ(rows[0].threadSubject, QStringLiteral("Budget"));
    EXPECT_EQ(rows[0].origin(), (WorkOrigin{WorkOrigin::Kind::thread, QStringLiteral("th-doc"), QStringLiteral("Budget")}));

    // No document has a thread now, so the task's is used. Its subject is empty, so the thread id
    // is kept but the origin moves on to the memory.
    rows = WorkRow::build({workAsset("d0", "memo", t1)}, {task}, subjects, titles);
    EXPECT_EQ(rows[0].threadId, QStringLiteral("th-task"));
    EXPECT_EQ(rows[0].threadSubject, std::nullopt) << "an empty subject counts as none";
    EXPECT_EQ(rows[0].origin(), (WorkOrigin{WorkOrigin::Kind::memory, QStringLiteral("m1"), QStringLiteral("Standup")}));

    // Without the task there is no thread or memory to fall back on, and the origin is the default
    // one.
    rows = WorkRow::build({workAsset("d0", "memo", t1)}, {}, subjects, titles);
    EXPECT_EQ(rows[0].task, std::nullopt);
    EXPECT_EQ(rows[0].memoryId, std::nullopt);
    EXPECT_EQ(rows[0].origin(), WorkOrigin{});
}

TEST(WorkRowTest, PlanTitleFallsBackToTheTaskThenPlan)
{
    WorkRow row = grouped({workPlan("p", t1, 2), workAsset("d", "memo", t1)}, {workTask(t1)})[0];
    EXPECT_EQ(row.planTitle(), QStringLiteral("Title p"));
    // Each step empties the source just used, so the next one shows: the plan's title, then the
    // task's name, then the fixed word.
    row.root.title.clear();
    EXPECT_EQ(row.planTitle(), QStringLiteral("Task t1"));
    row.task->name.clear();
    EXPECT_EQ(row.planTitle(), QStringLiteral("Plan"));
    // assets() leaves the plan at the head out and gives only the documents.
    EXPECT_EQ(idsOf(row.assets()), std::vector<QString>{"d"});
}

TEST(WorkRowTest, DocumentsFollowPlanStepOrder)
{
    // A null step leaves the document without an action id, so it belongs to no step.
    auto forStep = [](const char* id, const char* step, Timestamp at) {
        WorkAsset document = workAsset(id, "memo", QStringLiteral("t1"), at);
        if (step)
            document.actionId = QString::fromLatin1(step);
        return document;
    };
    const std::vector<WorkAsset> documents{
        forStep("free-old", nullptr, workNow() - 5h),
        forStep("s2", "step2", workNow() - 1h),
        test::withDraftState(forStep("s1-sent", "step1", workNow()), "sent"),
        forStep("s1-open", "step1", workNow() - 4h),
        forStep("free-new", nullptr, workNow() - 2h),
    };
    // step1 is repeated to check that its documents are listed once and at its first place.
    const std::vector<QString> steps{"step1", "step2", "step1"};
    // Steps come first, and within step1 the open document goes before the sent one although it is
    // four hours older. Documents without a step follow, newest first.
    EXPECT_EQ(idsOf(WorkRow::orderDocuments(documents, steps)),
              (std::vector<QString>{"s1-open", "s1-sent", "s2", "free-new", "free-old"}));
    // Without steps only age counts, from 0 to 5 hours, and the sent document gets no lower place.
    EXPECT_EQ(idsOf(WorkRow::orderDocuments(documents, std::nullopt)),
              (std::vector<QString>{"s1-sent", "s2", "free-new", "s1-open", "free-old"}));

    // The same grouping before it is joined into one list: documents by step id, and those without
    // a step apart.
    const auto [bySteps, others] = workDocumentsByStep(documents, steps);
    EXPECT_EQ(idsOf(bySteps.at(QStringLiteral("step1"))), (std::vector<QString>{"s1-open", "s1-sent"}));
    EXPECT_EQ(idsOf(bySteps.at(QStringLiteral("step2"))), std::vector<QString>{"s2"});
    EXPECT_EQ(idsOf(others), (std::vector<QString>{"free-new", "free-old"}));
}

// Follows the same rule as the rows: a lone plan is not visible until it is engaged or two
// documents stand beside it. No tasks are passed, so the assets alone decide.
TEST(WorkRowTest, VisiblePlanIsTheOneThatHeadsItsRow)
{
    EXPECT_EQ(WorkRow::visiblePlanID({workPlan("p", t1)}), std::nullopt);
    EXPECT_EQ(WorkRow::visiblePlanID({workPlan("p", t1, 1, true)}), QStringLiteral("p"));
    EXPECT_EQ(WorkRow::visiblePlanID({workPlan("p", t1), workAsset("a", "memo", t1), workAsset("b", "memo", t1)}),
              QStringLiteral("p"));
}

} // namespace
} // namespace keldra
