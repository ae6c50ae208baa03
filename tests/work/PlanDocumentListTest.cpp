/*
 * Checks the list of documents and linked work shown under a plan, from the plain list widget to
 * the variant wired to app state. The plain list gets its status, time, click and menu behaviour
 * through callbacks, so it can be tested alone; the wired variant takes them from the tabs and the
 * work list shared through AppState. workListOf publishes such a work list, and before that call
 * lookups on the same state find none, which several tests use for a before and after. The layout
 * tests need real, shown widgets, and the motion test fixes the animation setting for itself.
 */
#include "WorkFixtures.h"

#include "app/AppState.h"
#include "core/Clock.h"
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/PlainButton.h"
#include "ui/Unfold.h"
#include "work/MacWorkMenuState.h"
#include "work/PlanDocumentStatus.h"
#include "work/SharedWorkList.h"
#include "work/WorkInput.h"
#include "work/WorkListSnapshot.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacPlanDocumentList.h"
#include "work/views/PlanDocumentList.h"
#include "work/views/WorkDocumentRow.h"
#include "work/views/WorkLinkedRow.h"
#include "work/views/WorkStatusLine.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace test;

// Memos d0, d1 and so on, all belonging to task t1; the ids reappear in the rows' object names.
std::vector<WorkAsset> documents(int count)
{
    std::vector<WorkAsset> list;
    for (int index = 0; index < count; ++index)
        list.push_back(workAsset(QStringLiteral("d%1").arg(index), QStringLiteral("memo"), t1));
    return list;
}

// Gives the asset a work summary that finished three hours before the fixed test time.
WorkAsset finishedHoursAgo(WorkAsset asset)
{
    asset.workSummary = WorkSummary{.finishedAt = workNow() - 3h};
    return asset;
}

// Object names carry the document ids, so this compares which rows are there and in what order.
QStringList rowNames(const std::vector<PlainButton*>& rows)
{
    QStringList names;
    for (QWidget* row : rows)
        names << row->objectName();
    return names;
}

// A work list holding the task's group with its documents and one linked work item.
std::shared_ptr<WorkListViewModel> workListOf(AppState& state, const std::vector<WorkAsset>& assets, WorkSeen seen)
{
    // The model's clock is pinned to workNow(), the same time the snapshot below is built with, so
    // statuses and ages don't depend on when the test runs.
    auto model = std::make_shared<WorkListViewModel>(nullptr, WorkListViewModel::LocalRuntime{}, [] { return workNow(); });
    WorkInput input;
    input.assets = assets;
    input.tasks = {workTask(t1)};
    input.seen = std::move(seen);
    model->setSnapshot(WorkListSnapshot{WorkListSnapshot::build(input, WorkLocalRuntime::empty(), workNow())});
    // Code that holds just the AppState finds the model through this, as planDocumentStatus and
    // the Mac list do. The model is also returned so that a test can read the same snapshot.
    SharedWorkList::of(state).setModel(model);
    return model;
}

TEST(PlanDocumentListTest, ShowsThreeDocumentsUntilAskedForAll)
{
    // Three is the limit: three documents need no button, while a fourth hides one row and brings
    // a button that counts all of them, not just the hidden ones.
    const struct {
        int documents;
        int shown;
        const char* button;
    } cases[] = {{0, 0, nullptr}, {3, 3, nullptr}, {4, 3, "Show all (4)"}, {10, 3, "Show all (10)"}};
    for (const auto& c : cases) {
        PlanDocumentList list(documents(c.documents), {}, {});
        EXPECT_EQ(int(list.documentRows().size()), c.shown) << c.documents;
        // fromLatin1 of a null pointer gives a null string, which equals the QString() used when
        // there is no button, so one comparison covers both cases.
        EXPECT_EQ(list.showAllButton() ? list.showAllButton()->text() : QString(), QString::fromLatin1(c.button));
    }
    // False means full motion, so the spring can be observed whatever the machine's own setting
    // is. The same override is switched to less motion at the end.
    MotionOverride motion(false);
    PlanDocumentList list(documents(4), {}, {});
    list.show();
    list.showAllButton()->click();
    // Must be read straight after the click, before the event loop lets the spring finish.
    EXPECT_TRUE(unfold::moving(list.documentRows().back())) << "the added row comes on a spring";
    EXPECT_TRUE(waitUntil([&] { return list.documentRows().back()->isVisible(); })) << "a row added while shown shows too";
    EXPECT_EQ(rowNames(list.documentRows()),
              (QStringList{"plan-document-d0", "plan-document-d1", "plan-document-d2", "plan-document-d3"}));
    EXPECT_EQ(list.showAllButton()->text(), "Show fewer");
    // New inputs keep the choice, and with fewer than four the button goes but the choice stays.
    list.setInputs(documents(2), {});
    EXPECT_FALSE(list.showAllButton());
    // Five rows without another click show that the choice to see all outlived the two-document
    // list, which had no button.
    list.setInputs(documents(5), {});
    EXPECT_EQ(list.documentRows().size(), 5u);
    // A guarded pointer, because the row is deleted when its spring ends; it then turns null, and
    // that is what the wait below looks for.
    const QPointer<PlainButton> leaving = list.documentRows().back();
    list.showAllButton()->click();
    // The row list shrinks at once, although the leaving widgets still exist and move. Code that
    // reads documentRows() must not expect them there.
    EXPECT_EQ(list.documentRows().size(), 3u);
    EXPECT_EQ(list.showAllButton()->text(), "Show all (5)");
    EXPECT_TRUE(unfold::moving(leaving)) << "the rows past three leave on the spring";
    EXPECT_TRUE(waitUntil([&] { return leaving.isNull(); }));

    // With less motion the rows come at once.
    motion.set(true);
    list.showAllButton()->click();
    EXPECT_TRUE(list.documentRows().back()->isVisible());
}

TEST(PlanDocumentListTest, ADocumentIsTheWorkListsRowWithTheHostsStatusAgeClickAndMenu)
{
    const WorkStatusResult ready{WorkStatus::ready, QStringLiteral("Ready to review")};
    const WorkAsset document = workAsset(QStringLiteral("doc"), QStringLiteral("memo"), t1);
    std::vector<QString> opened;
    std::vector<QMenu*> shown;
    // Everything the row can't know by itself comes from the host: the status, the current time,
    // what a click does and what the menu holds.
    PlanDocumentList list({document}, {},
                          {.status = [&](const WorkAsset&) { return ready; },
                           .now = [] { return workNow(); },
                           .onOpen = [&](const WorkAsset& each) { opened.push_back(each.id); },
                           .documentMenu = [](QMenu& menu, const WorkAsset& each) { menu.addAction(each.id); }});
    // The menu's entries are read after the signal has returned, so the menu has to outlive it.
    QObject::connect(&list, &PlanDocumentList::menuShown, &list, [&](QMenu* menu) { shown.push_back(menu); });
    list.resize(600, 40);
    list.show();
    ASSERT_EQ(list.documentRows().size(), 1u);
    PlainButton* row = list.documentRows()[0];
    auto* content = qobject_cast<WorkDocumentRow*>(row->content());
    ASSERT_TRUE(content);
    // Computed with the row's own function and the same fixed time, so this test checks which time
    // is used and not how an age is worded.
    const QString age = WorkDocumentRow::age(document, workNow());
    EXPECT_EQ(content->detail()->text(), "Memo · " + age) << "the age counts to the host's time";
    ASSERT_TRUE(content->findChild<WorkStatusLine*>());
    EXPECT_EQ(content->findChild<WorkStatusLine*>()->status(), ready);
    EXPECT_EQ(row->accessibleName(), WorkDocumentRow::spokenLabel(document, ready, age));

    EXPECT_EQ(row->width(), list.width()) << "the row takes the list's width";
    // Two pixels from the right edge, at x = 598 of 600, far from the words: the whole width has
    // to take the click.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 2, row->height() / 2));
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("doc")});
    // Emitting the signal directly stands for a right click without depending on how the platform
    // delivers one.
    emit row->customContextMenuRequested(QPoint(1, 1));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0]->actions().size(), 1);
    EXPECT_EQ(shown[0]->actions()[0]->text(), "doc");
}

TEST(PlanDocumentListTest, LinkedWorkIsNeverCutAndAnEmptyListTakesNoRoom)
{
    AppState state;
    WorkAsset item = workAsset(QStringLiteral("w1"), QStringLiteral("work-item"), t1);
    // The markers must vanish from the visible title, while the accessible name below is still
    // expected to carry them.
    item.title = QStringLiteral("Check the **budget** numbers");
    const auto model = workListOf(state, {item}, WorkSeen::empty());
    const std::vector<WorkListItem> linked = workItemsForTaskID(t1, model->snapshot().items);
    ASSERT_EQ(linked.size(), 1u);
    std::vector<WorkListItem> clicked;
    PlanDocumentList list({}, linked, {.onOpenLinked = [&](const WorkListItem& each) { clicked.push_back(each); }});
    // Linked work alone is enough to keep the list visible; it hides itself when both kinds are
    // empty.
    EXPECT_FALSE(list.isHidden());
    EXPECT_TRUE(list.documentRows().empty());
    ASSERT_EQ(list.linkedRows().size(), 1u);
    auto* linkedRow = qobject_cast<WorkLinkedRow*>(list.linkedRows()[0]->content());
    ASSERT_TRUE(linkedRow);
    EXPECT_EQ(linkedRow->title()->text(), "Check the budget numbers");
    EXPECT_EQ(list.linkedRows()[0]->accessibleName(), "Check the **budget** numbers, Linked work");
    list.linkedRows()[0]->click();
    EXPECT_EQ(clicked.size(), 1u);

    PlanDocumentList empty({}, {}, {});
    EXPECT_TRUE(empty.isHidden());
}

// The secondary words stand right after the title; the room left lies before the status.
TEST(PlanDocumentListTest, ALinkedRowsSecondaryWordsFollowItsTitle)
{
    AppState state;
    WorkAsset asset = workAsset(QStringLiteral("w1"), QStringLiteral("work-item"), t1);
    asset.title = QStringLiteral("Budget");
    const auto model = workListOf(state, {asset}, WorkSeen::empty());
    std::vector<WorkListItem> linked = workItemsForTaskID(t1, model->snapshot().items);
    ASSERT_EQ(linked.size(), 1u);
    // The status is set by hand, since the layout needs secondary words and the test shouldn't
    // depend on a work list that produces them.
    linked[0].status = {.status = WorkStatus::ready, .words = QStringLiteral("Ready"),
                        .secondary = QStringLiteral("2 running")};
    WorkLinkedRow row(linked[0]);
    row.resize(600, row.sizeHint().height());
    row.show();
    // Makes the layout place its children now, so the positions can be read without running the
    // event loop.
    row.layout()->activate();
    const QLabel* title = row.title();
    const QLabel* secondary = row.secondary();
    const auto* status = row.findChild<WorkStatusLine*>();
    ASSERT_TRUE(secondary && status);
    EXPECT_EQ(title->width(), title->sizeHint().width()) << "the title takes no more than its words";
    // QRect::right() is the last pixel inside, hence the + 1; the 8 is the gap. A title at x = 0
    // and 50 wide has right() = 49, so the next words start at 58.
    EXPECT_EQ(secondary->x(), title->geometry().right() + 1 + 8);
    // Beyond the usual gap at least 100 pixels must be free here; a layout that spread the room
    // elsewhere would fail.
    EXPECT_GT(status->x(), secondary->geometry().right() + 1 + 8 + 100) << "the free width lies before the status";
    EXPECT_EQ(status->geometry().right(), row.width() - 1);
}

// On a narrow row the words after the title give way first; the title is cut only once they are gone.
TEST(PlanDocumentListTest, OnANarrowRowTheTitleKeepsItsWidthFirst)
{
    AppState state;
    WorkAsset asset = workAsset(QStringLiteral("w1"), QStringLiteral("work-item"), t1);
    asset.title = QStringLiteral("Budget slides for the quarterly review with Dana");
    const auto model = workListOf(state, {asset}, WorkSeen::empty());
    std::vector<WorkListItem> linked = workItemsForTaskID(t1, model->snapshot().items);
    ASSERT_EQ(linked.size(), 1u);
    linked[0].status = {.status = WorkStatus::ready, .words = QStringLiteral("Ready"),
                        .secondary = QStringLiteral("2 running")};
    // Both kinds of row have to follow the same order of shrinking, so they run through the same
    // steps below.
    WorkLinkedRow linkedRow(linked[0]);
    WorkDocumentRow documentRow(asset, {WorkStatus::ready, QStringLiteral("Ready to review")}, workNow());
    const struct {
        const char* name;
        QWidget& row;
        QLabel* title;
        QLabel* after;
    } rows[] = {
        {"linked work", linkedRow, linkedRow.title(), linkedRow.secondary()},
        {"document", documentRow, documentRow.title(), documentRow.detail()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.after);
        QWidget* status = r.row.findChild<WorkStatusLine*>();
        ASSERT_TRUE(status);
        // The wanted widths are taken before any resizing and serve as the reference for each
        // later step.
        const int natural = r.row.sizeHint().width();
        const int titleWidth = r.title->sizeHint().width();
        const int afterWidth = r.after->sizeHint().width();
        const int statusWidth = status->sizeHint().width();
        r.row.show();
        // Each step removes enough to cut into one more part. Say the words after the title want
        // 60, the status 80 and the title 200: the row is first 30 short, then 60 + 40 = 100, then
        // 60 + 80 + 100 = 240.
        r.row.resize(natural - afterWidth / 2, r.row.sizeHint().height());
        // Waits for the layout to catch up with the resize, since new child widths may not be
        // there as soon as resize() returns.
        ASSERT_TRUE(waitUntil([&] { return r.after->width() < afterWidth; }));
        EXPECT_EQ(r.title->width(), titleWidth) << "the title keeps its width";
        EXPECT_GT(r.after->width(), 1);
        EXPECT_EQ(status->width(), statusWidth);
        r.row.resize(natural - afterWidth - statusWidth / 2, r.row.height());
        ASSERT_TRUE(waitUntil([&] { return status->width() < statusWidth; }));
        EXPECT_EQ(r.after->width(), 0) << "the words after the title went first, whole";
        EXPECT_EQ(r.title->width(), titleWidth) << "then the status gives way";
        r.row.resize(natural - afterWidth - statusWidth - titleWidth / 2, r.row.height());
        ASSERT_TRUE(waitUntil([&] { return r.title->width() < titleWidth; }));
        EXPECT_EQ(status->width(), 0);
        // Wider than natural again: parts that were squeezed to nothing must come back at full
        // width, and the 40 spare pixels must not stretch any of them.
        r.row.resize(natural + 40, r.row.height());
        ASSERT_TRUE(waitUntil([&] { return r.after->width() == afterWidth; })) << "a wide row shows them whole again";
        EXPECT_EQ(r.title->width(), titleWidth);
        EXPECT_EQ(status->width(), statusWidth);
    }
}

TEST(PlanDocumentListTest, AStatusComesFromTheWorkListElseFromTheDocumentAlone)
{
    AppState state;
    const WorkAsset done = finishedHoursAgo(workAsset(QStringLiteral("doc"), QStringLiteral("memo"), t1));
    // Before the work list knows the task the document is judged alone, and never counts as ready.
    const WorkStatusResult alone = planDocumentStatus(done, t1, state, workNow());
    // The exact status is left open here; what is fixed is that ready needs the work list. The
    // asset id is set exactly when there is some status to show.
    EXPECT_NE(alone.status, WorkStatus::ready);
    EXPECT_EQ(alone.assetId, alone.status == WorkStatus::none ? std::nullopt : std::optional<QString>(done.id));

    // The seen state starts at the earliest possible time, and with it the document that finished
    // three hours ago comes out as ready.
    const auto model = workListOf(state, {done}, WorkSeen{Timestamp::min(), {}});
    const WorkStatusResult listed = planDocumentStatus(done, t1, state, workNow());
    // The list's answer must be the very one stored for this member in the task's entry, so the
    // plan and the work list can't disagree.
    EXPECT_EQ(listed, workListItemForTaskID(t1, model->snapshot().items)->memberStatus.value(done.id));
    EXPECT_EQ(listed.status, WorkStatus::ready);
    EXPECT_EQ(listed.assetId, QString("doc"));
}

// Each test gets a fresh AppState, which starts with a single tab and no work list.
class MacPlanDocumentListTest : public ::testing::Test {
protected:
    AppState state;
    MacWorkMenuState menuState;
    const WorkAsset document = workAsset(QStringLiteral("doc"), QStringLiteral("memo"), t1);
};

TEST_F(MacPlanDocumentListTest, AClickReusesTheTabShowingTheDocumentElseTheCurrentOne)
{
    ASSERT_EQ(state.tabs().size(), 1);
    const QString front = state.tabs()[0].id;
    // A copy, because the tab's contents are compared again after later steps.
    const MacTab before = state.tabs()[0];
    // Ctrl-click: a tab of its own, even though the front tab could take it.
    MacPlanDocumentList::openDocument(state, document, true);
    ASSERT_EQ(state.tabs().size(), 2);
    EXPECT_EQ(state.activeTab()->itemId, QString("doc"));
    EXPECT_EQ(state.activeTab()->title, "Title doc");

    // A plain click while a tab shows the document selects it and leaves the front tab alone.
    state.selectTab(front);
    MacPlanDocumentList::openDocument(state, document, false);
    // The front tab was selected, yet the second one becomes active, and the count stays at two:
    // the document's own tab is preferred to reusing the current one.
    EXPECT_EQ(state.activeTab()->itemId, QString("doc"));
    EXPECT_EQ(state.tabs().size(), 2);
    EXPECT_EQ(state.tabs()[0].itemId, before.itemId);

    // Shown nowhere: the front tab takes it, under "Untitled" and the kind for an empty title.
    state.selectTab(front);
    WorkAsset untitled = workAsset(QStringLiteral("blank"), QStringLiteral("memo"), t1);
    untitled.title.clear();
    MacPlanDocumentList::openDocument(state, untitled, false);
    EXPECT_EQ(state.tabs().size(), 2);
    // The id is still that of the front tab, so its contents were replaced and no tab was added.
    EXPECT_EQ(state.activeTab()->id, front);
    EXPECT_EQ(state.activeTab()->itemId, QString("blank"));
    EXPECT_EQ(state.activeTab()->title, "Untitled " + untitled.kindLabel().toLower());
}

TEST_F(MacPlanDocumentListTest, TheDocumentMenuActsOnTheTasksEntryOnceTheWorkListHasIt)
{
    WorkAsset item = workAsset(QStringLiteral("w1"), QStringLiteral("work-item"), t1);
    std::vector<QMenu*> shown;
    // Opens a row's menu and returns its number of entries. Reading the last recorded menu relies
    // on menuShown being emitted for an empty menu as well. A second call on the same list
    // connects again and records its menu twice, which doesn't change the last one.
    const auto menuOf = [&](MacPlanDocumentList& list, QWidget* row) {
        QObject::connect(&list, &PlanDocumentList::menuShown, &list, [&](QMenu* menu) { shown.push_back(menu); });
        emit row->customContextMenuRequested(QPoint(1, 1));
        return shown.back()->actions().size();
    };
    // No work list has been published in this state yet, so the menu has no task entry to act on
    // and stays empty.
    MacPlanDocumentList before(state, t1, {document}, {}, menuState, {}, Clock::system());
    EXPECT_EQ(menuOf(before, before.documentRows()[0]), 0);

    // The same state now gets a work list with the task's group. A new list widget is built
    // afterwards, because the linked rows are passed in at construction.
    const auto model = workListOf(state, {workPlan(QStringLiteral("plan"), t1), document, item}, WorkSeen::empty());
    MacPlanDocumentList after(state, t1, {document}, workItemsForTaskID(t1, model->snapshot().items), menuState, {},
                              Clock::system());
    EXPECT_GT(menuOf(after, after.documentRows()[0]), 0);
    EXPECT_GT(menuOf(after, after.linkedRows()[0]), 0);
    after.adjustSize();
    // A fixed width of 420 and a height of at least 60 give the screenshots a steady frame.
    after.resize(420, std::max(after.height(), 60));
    screenshotsLightAndDark(after, QStringLiteral("plan-documents"));
}

} // namespace
} // namespace keldra
