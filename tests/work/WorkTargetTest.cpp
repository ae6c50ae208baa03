/*
 * Checks which menu actions a target in the work list offers and what the archive question says
 * about it. A WorkTarget pairs a list item with an optional document: without one it stands for
 * the row itself, with one for that document within the row. The builders make list items with the
 * placement, Thread, task and draft state that the answers depend on, and the tests compare
 * menuActions() and WorkArchiveConfirmation::of() with the complete expected result.
 */
#include "WorkFixtures.h"

#include "work/WorkPlacement.h"
#include "work/WorkTarget.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Action = WorkMenuAction;

// Makes a row out of one asset, which also gives the row its id. Kind, Thread and task keep their
// defaults until a caller sets them.
WorkListItem item(WorkAsset root, WorkSection section = WorkSection::quiet,
                  std::optional<WorkArchiveReason> reason = std::nullopt)
{
    WorkListItem entry;
    // The id has to be copied before the next line moves root away.
    entry.row.id = root.id;
    entry.row.root = std::move(root);
    entry.placement = {section, reason};
    return entry;
}

WorkListItem workItem(bool shipped, bool withThread)
{
    WorkAsset root = test::workAsset(QStringLiteral("w"), QStringLiteral("work-item"));
    if (shipped)
        root.workSummary = WorkSummary{.state = WorkSummary::ItemState::shipped};
    WorkListItem entry = item(root);
    entry.row.kind = WorkRow::Kind::workItem;
    if (withThread)
        entry.row.threadId = QStringLiteral("th");
    return entry;
}

// A plan as root with one memo below it. A null status leaves out the task record but keeps the
// task id, so the row knows that it has a task but not its name or status.
WorkListItem taskGroup(WorkSection section = WorkSection::quiet, std::optional<WorkArchiveReason> reason = std::nullopt,
                       const char* status = "TODO")
{
    WorkListItem entry = item(test::workPlan(QStringLiteral("plan"), test::t1), section, reason);
    entry.row.kind = WorkRow::Kind::taskGroup;
    entry.row.taskId = test::t1;
    entry.row.threadId = QStringLiteral("th");
    entry.row.children = {test::workAsset(QStringLiteral("doc"), QStringLiteral("memo"), test::t1)};
    if (status)
        entry.row.task = test::workTask(test::t1, QString::fromLatin1(status));
    return entry;
}

TEST(WorkTargetTest, EachTargetOffersItsActionsInMenuOrder)
{
    WorkListItem archivedByPerson = item(test::withDraftState(test::workAsset(QStringLiteral("a")), "archived"),
                                         WorkSection::archived, WorkArchiveReason::person);
    // Section and reason are the same as above, but the asset itself is not marked archived, so
    // there is nothing to unarchive. The row already lies in the archive, so archive is not
    // offered either.
    WorkListItem archivedThroughPacket = item(test::workAsset(QStringLiteral("a")), WorkSection::archived,
                                              WorkArchiveReason::person);
    // A closed task is undone by reopening it: the menu has reopenTask in place of unarchive, and
    // no moveToTrash.
    WorkListItem closed = taskGroup(WorkSection::archived, WorkArchiveReason::taskClosed, "DONE");
    // reopenTask needs a task id; without one the row gets moveToTrash instead.
    WorkListItem closedWithoutTask = item(test::workAsset(QStringLiteral("a")), WorkSection::archived,
                                          WorkArchiveReason::taskClosed);
    WorkListItem allSent = item(test::workAsset(QStringLiteral("a")), WorkSection::archived, WorkArchiveReason::allSent);
    WorkListItem group = taskGroup();
    struct Case {
        const char* name;
        WorkTarget target;
        std::vector<Action> actions;
    };
    // A document's own draft state decides its archive entry: a plain one offers archive, an
    // archived one unarchive and a sent one neither. openPlan appears for the documents of a task
    // group, not for that of a work item.
    const Case cases[] = {
        {"a draft", {item(test::workAsset(QStringLiteral("a"))), std::nullopt},
         {Action::openInNewTab, Action::favorite, Action::archive, Action::moveToTrash}},
        {"a work item without a Thread", {workItem(false, false), std::nullopt}, {Action::favorite, Action::archive}},
        {"a shipped work item with a Thread", {workItem(true, true), std::nullopt},
         {Action::openInNewTab, Action::favorite, Action::markDone, Action::archive}},
        {"a document of a work item", {workItem(false, true), test::workAsset(QStringLiteral("d"))},
         {Action::openInNewTab, Action::openThread, Action::archive, Action::moveToTrash}},
        {"a task group's row", {group, std::nullopt},
         {Action::openInNewTab, Action::openThread, Action::favorite, Action::archive}},
        {"a task group's document", {group, group.row.children[0]},
         {Action::openInNewTab, Action::openThread, Action::openPlan, Action::archive, Action::moveToTrash}},
        {"a sent document", {group, test::withDraftState(group.row.children[0], "sent")},
         {Action::openInNewTab, Action::openThread, Action::openPlan, Action::moveToTrash}},
        {"an archived document", {group, test::withDraftState(group.row.children[0], "archived")},
         {Action::openInNewTab, Action::openThread, Action::openPlan, Action::unarchive, Action::moveToTrash}},
        {"archived by a person", {archivedByPerson, std::nullopt},
         {Action::openInNewTab, Action::favorite, Action::unarchive, Action::moveToTrash}},
        {"archived with nothing marked archived", {archivedThroughPacket, std::nullopt},
         {Action::openInNewTab, Action::favorite, Action::moveToTrash}},
        {"archived because the task closed", {closed, std::nullopt},
         {Action::openInNewTab, Action::openThread, Action::favorite, Action::reopenTask}},
        {"closed without a task id", {closedWithoutTask, std::nullopt},
         {Action::openInNewTab, Action::favorite, Action::moveToTrash}},
        {"everything sent", {allSent, std::nullopt}, {Action::openInNewTab, Action::favorite, Action::moveToTrash}},
    };
    // Comparing whole vectors checks order and length too, so an extra action also fails the case.
    for (const Case& test : cases)
        EXPECT_EQ(test.target.menuActions(), test.actions) << test.name;
}

TEST(WorkTargetTest, TheArchiveQuestionNamesTheOpenTaskItAlsoCloses)
{
    WorkListItem named = taskGroup();
    named.row.task->name = QStringLiteral("Ship the deck");
    // The task id alone counts as an open task. With no name to quote, the question uses the
    // root's title, "Title plan".
    WorkListItem unnamed = taskGroup(WorkSection::quiet, std::nullopt, nullptr);
    // Lower-case "done" counts as done as well, so there is no open task to mention.
    WorkListItem doneLowerCase = taskGroup(WorkSection::quiet, std::nullopt, "done");
    WorkAsset untitled = test::workAsset(QStringLiteral("m"));
    // With an empty title the question falls back to "Untitled" and the asset's type, here memo.
    untitled.title.clear();
    struct Case {
        const char* name;
        WorkTarget target;
        QString title;
        QString message;
        QString confirm;
    };
    const QString plain = QStringLiteral("You can still open it under Archived, and unarchive it from there.");
    // The same open task is named when the row is the target and left out when a document in it
    // is.
    const Case cases[] = {
        {"an open task", {named, std::nullopt}, QStringLiteral("Archive and mark done?"),
         QStringLiteral("This archives the work and marks the Task \u201CShip the deck\u201D done. Unarchive brings both back."),
         QStringLiteral("Archive and Mark Done")},
        {"a task id without its record", {unnamed, std::nullopt}, QStringLiteral("Archive and mark done?"),
         QStringLiteral("This archives the work and marks the Task \u201CTitle plan\u201D done. Unarchive brings both back."),
         QStringLiteral("Archive and Mark Done")},
        {"a task done in lower case", {doneLowerCase, std::nullopt}, QStringLiteral("Archive \u201CTitle plan\u201D?"), plain,
         QStringLiteral("Archive")},
        {"a document of an open task", {named, named.row.children[0]}, QStringLiteral("Archive \u201CTitle doc\u201D?"),
         plain, QStringLiteral("Archive")},
        {"an untitled draft", {item(untitled), std::nullopt}, QStringLiteral("Archive \u201CUntitled memo\u201D?"), plain,
         QStringLiteral("Archive")},
    };
    for (const Case& test : cases) {
        const WorkArchiveConfirmation question = WorkArchiveConfirmation::of(test.target);
        EXPECT_EQ(question.title, test.title) << test.name;
        EXPECT_EQ(question.message, test.message) << test.name;
        EXPECT_EQ(question.confirmLabel, test.confirm) << test.name;
        // The question carries its target, so the code that acts on the answer has the same item
        // and document.
        EXPECT_EQ(question.target, test.target) << test.name;
    }
}

} // namespace
} // namespace keldra
