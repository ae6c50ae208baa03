/*
 * Checks how one open document is described against the rest of its work item, from a list item
 * built in memory with no database. The item pairs a row of plan, documents and task with a status
 * for each member, looked up by asset id. The path takes that item and the id of the open document
 * and derives origin, plan title, ordered members, both statuses and the spoken label. The status
 * of the rest leaves the open document out and picks the most urgent of what remains. The menu
 * titles use the same item.
 */
#include "WorkFixtures.h"

#include "work/WorkPathModel.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::workAsset;
using test::workPlan;
using test::workTask;

using test::t1;

// Null words give a status without words, which is then shown by its name, such as Working. The
// detail is always filled, so an expected result without one shows that the detail was dropped on
// the way.
WorkStatusResult statusOf(WorkStatus status, const char* words, const char* assetId)
{
    return WorkStatusResult{status, words ? std::optional<QString>(QString::fromLatin1(words)) : std::nullopt,
                            QStringLiteral("detail"), QString::fromLatin1(assetId)};
}

// A task group headed by its engaged plan, with a ready memo and a working email.
WorkListItem planGroup()
{
    // The plan itself gets no entry in memberStatus, so lookups for it find nothing. Tests get
    // their own copy and may change it.
    WorkListItem item;
    item.row.id = QStringLiteral("task:t1");
    item.row.kind = WorkRow::Kind::taskGroup;
    item.row.root = workPlan(QStringLiteral("plan"), t1, 2, true);
    item.row.root.title = QStringLiteral("Q3 plan");
    // The children below are listed memo first, but memo belongs to s2 and email to s1. The order
    // email, memo in a path therefore comes from the steps and not from the list.
    item.row.root.planStepIds = std::vector<QString>{"s1", "s2"};
    WorkAsset memo = workAsset(QStringLiteral("memo"), "memo", t1);
    // The Markdown stars are kept in the spoken label and removed in menu titles.
    memo.title = QStringLiteral("**Budget** memo");
    memo.actionId = QStringLiteral("s2");
    WorkAsset email = workAsset(QStringLiteral("email"), "email", t1);
    email.actionId = QStringLiteral("s1");
    item.row.children = {memo, email};
    item.row.task = workTask(t1);
    item.row.taskId = t1;
    item.row.threadId = QStringLiteral("th");
    item.row.threadSubject = QStringLiteral("Budget review");
    item.memberStatus.insert(QStringLiteral("memo"), statusOf(WorkStatus::ready, "Draft ready", "memo"));
    item.memberStatus.insert(QStringLiteral("email"), statusOf(WorkStatus::working, nullptr, "email"));
    return item;
}

TEST(WorkPathModelTest, AnOpenDocumentReadsAgainstTheRestOfTheWork)
{
    const WorkListItem item = planGroup();
    const WorkPathModel path(item, QStringLiteral("memo"));
    EXPECT_EQ(path.origin, (WorkOrigin{WorkOrigin::Kind::thread, QStringLiteral("th"), QStringLiteral("Budget review")}));
    EXPECT_EQ(path.planTitle, QStringLiteral("Q3 plan"));
    ASSERT_TRUE(path.document);
    EXPECT_EQ(path.document->id, QStringLiteral("memo"));
    EXPECT_EQ(path.documentStatus.words, QStringLiteral("Draft ready"));
    // With memo left out, email is the only member with a status, so its working status and id
    // stand for the rest.
    EXPECT_EQ(path.planStatus, (WorkStatusResult{WorkStatus::working, std::nullopt, std::nullopt, QStringLiteral("email")}));
    std::vector<QString> members;
    for (const WorkAsset& member : path.members)
        members.push_back(member.id);
    EXPECT_EQ(members, (std::vector<QString>{"plan", "email", "memo"}));
    // Memo has words, so they follow the status name after a colon. The plan part has none and
    // shows the name alone.
    EXPECT_EQ(path.accessibilityLabel(),
              QStringLiteral("**Budget** memo, Ready: Draft ready, in Q3 plan, plan: Working, from Budget review"));
}

TEST(WorkPathModelTest, APlanOrAStrangerIdIsNoDocument)
{
    WorkListItem item = planGroup();
    // The thread id stays set, yet without a subject the label falls back to "from Work".
    item.row.threadSubject.reset();
    item.placement = WorkPlacement{WorkSection::archived, WorkArchiveReason::allSent};
    // Three ways to have no document: the plan's own id, an id the row does not hold, and no id.
    for (std::optional<QString> id : {std::optional<QString>(QStringLiteral("plan")), std::optional<QString>(QStringLiteral("x")),
                                      std::optional<QString>()}) {
        const WorkPathModel path(item, id);
        EXPECT_EQ(path.document, std::nullopt);
        // Both statuses are none although memberStatus still holds a ready memo and a working
        // email.
        EXPECT_EQ(path.planStatus, WorkStatusResult::none());
        EXPECT_EQ(path.documentStatus, WorkStatusResult::none());
        EXPECT_EQ(path.accessibilityLabel(), QStringLiteral("Q3 plan, Archived, from Work"));
    }
}

TEST(WorkPathModelTest, TheTaskJoinsThePlanStatusAfterTheRoot)
{
    WorkListItem item = planGroup();
    // The confirmation belongs to the task and not to a member, so the expected result carries no
    // asset id. Its words are built from the operation's intent.
    item.row.task->pendingOperations = {WorkPendingOperation{QStringLiteral("s1"), QStringLiteral("Send the recap")}};
    EXPECT_EQ(item.statusExcluding(QStringLiteral("memo")),
              (WorkStatusResult{WorkStatus::needsYou, QStringLiteral("Confirm: Send the recap"), std::nullopt, std::nullopt}))
        << "the confirmation is more urgent than the working email";

    // A document row with the task: the root's status leads, the task follows it.
    WorkListItem document;
    document.row.root = workAsset(QStringLiteral("r"));
    document.row.children = {workAsset(QStringLiteral("c"))};
    document.row.task = workTask(t1);
    // Gives the task a working status of its own, "Writing the plan". Root, task and child are
    // then equally urgent, and only their order decides.
    document.row.task->processingStatus = QStringLiteral("processing");
    document.memberStatus.insert(QStringLiteral("r"), statusOf(WorkStatus::working, "Writing", "r"));
    document.memberStatus.insert(QStringLiteral("c"), statusOf(WorkStatus::working, "Thinking", "c"));
    // Without the child, root and task tie and the root comes first. Without the root, task and
    // child tie and the task comes before "Thinking".
    EXPECT_EQ(document.statusExcluding(QStringLiteral("c")).words, QStringLiteral("Writing"));
    EXPECT_EQ(document.statusExcluding(QStringLiteral("r")).words, QStringLiteral("Writing the plan"));
}

TEST(WorkPathModelTest, MenuTitlesSaySentArchivedOrTheStatus)
{
    WorkListItem item = planGroup();
    WorkAsset memo = item.row.children[0];
    EXPECT_EQ(workMemberMenuTitle(memo, item), QStringLiteral("Budget memo · Draft ready"));
    // The memo's stored status is still ready, so the draft state has to win over it.
    EXPECT_EQ(workMemberMenuTitle(test::withDraftState(memo, "sent"), item), QStringLiteral("Budget memo · Sent"));
    EXPECT_EQ(workMemberMenuTitle(test::withDraftState(memo, "archived"), item), QStringLiteral("Budget memo · Archived"));
    // Email has a status without words, so the status name takes their place.
    EXPECT_EQ(workMemberMenuTitle(item.row.children[1], item), QStringLiteral("Title email · Working"));
    // A member with no status entry gets its bare title with no separator, as memo does once the
    // map is cleared.
    EXPECT_EQ(workMemberMenuTitle(item.row.root, item), QStringLiteral("Q3 plan"));
    item.memberStatus.clear();
    EXPECT_EQ(workMemberMenuTitle(memo, item), QStringLiteral("Budget memo"));
}

} // namespace
} // namespace keldra
