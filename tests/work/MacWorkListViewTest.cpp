/*
 * Checks the Mac work list through its widgets: sections, scopes, search, empty states, cards,
 * dialogs and menu, and the notebook sweeps the view runs while on show. The fixture puts a shared
 * view model into the app state and fills a fresh database; a test then starts the model on it,
 * and the view follows the model's snapshots and the scope held by the active tab's session. Rows
 * come lazily and much of the drawing is animated, so tests wait for a row, a size or the end of a
 * fade before they measure or take a picture. The sweep tests add a test server and time moved by
 * hand, and the last tests need no list view.
 */
#include "WorkDatabase.h"
#include "WorkFixtures.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacViewEnvironment.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "support/FaultServer.h"
#include "support/ManualSleep.h"
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/Appearance.h"
#include "ui/LazyColumn.h"
#include "ui/MacPinnedGroupHeader.h"
#include "ui/MacSectionHeader.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"
#include "ui/Palette.h"
#include "ui/Unfold.h"
#include "work/MacWorkListFeed.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/WorkTabState.h"
#include "work/views/MacWorkCard.h"
#include "work/views/MacWorkChildRow.h"
#include "work/views/MacWorkRow.h"
#include "work/views/MacWorkDocumentsDisclosure.h"
#include "work/views/MacWorkListView.h"
#include "work/views/MacWorkMenuDialogs.h"
#include "work/MacWorkMenuState.h"
#include "work/views/WorkStatusLine.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// Holds what a list view needs and leaves two steps to the test: starting the model and building
// the view. Their order matters, since a view built first shows the skeleton and one built after
// load() starts with its items there.
class MacWorkListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model takes its time from workNow(), so whether a memo of a given date counts as
        // recent or quiet does not depend on the day the tests run.
        auto model = std::make_shared<WorkListViewModel>(nullptr, WorkListViewModel::LocalRuntime{},
                                                         [] { return test::workNow(); });
        // The model has to be in the app state before a view is built from env; model() below also
        // dereferences it without a check.
        SharedWorkList::of(appState).setModel(model);
        test::insertAsset(*database, "plan-doc", "memo", nullptr, "2026-06-14 10:00:00.000");
        test::insertAsset(*database, "notes", "memo", nullptr, "2026-06-14 09:00:00.000");
        test::insertAsset(*database, "old", "memo", nullptr, "2026-01-01 09:00:00.000");
        // The archived memo still counts among the model's items, which is why load() waits for
        // three although the scope of all shows two rows.
        test::execute(*database, "UPDATE asset SET draftState = 'archived' WHERE id = 'old'");
    }

    WorkListViewModel& model() { return *SharedWorkList::of(appState).model(); }

    // The list fades in over the skeleton; a picture waits for its end.
    bool faded() const
    {
        // The search goes through the whole widget tree, and one descendant with a graphics effect
        // is enough to say the fade still runs. A view that has not begun its fade has no effect
        // either, so wait for the content or a card before relying on this.
        const QList<QWidget*> children = view->findChildren<QWidget*>();
        return std::none_of(children.begin(), children.end(), [](QWidget* child) { return child->graphicsEffect(); });
    }

    // The list, showing the task "t1" with its plan and the documents "doc-a" and "doc-b".
    void showATaskWithTwoDocuments()
    {
        // The rows go in before the model starts. Nothing here waits for them to be read, so
        // callers must wait until the card "task:t1" exists.
        test::insertTask(*database, "t1");
        test::insertAsset(*database, "plan-t1", "taskplan", "t1", "2026-06-14 11:00:00.000");
        test::insertAsset(*database, "doc-a", "memo", "t1", "2026-06-14 11:00:00.000");
        test::insertAsset(*database, "doc-b", "memo", "t1", "2026-06-14 11:00:00.000");
        model().start(database);
        view = std::make_unique<MacWorkListView>(env);
        view->resize(380, 700);
        view->show();
    }

    QStringList keys(const char* prefix) const
    {
        // The prefix is anchored to the start of the key and read as a regular expression, so it
        // should hold no special characters. With the keys "section:…", "row:notes#…" and
        // "row:plan-doc#…", the prefix "row:" gives the last two, in the column's order.
        return view->column()->keys().filter(QRegularExpression(QStringLiteral("^") + prefix));
    }

    void load()
    {
        model().start(database);
        // Three is the count of SetUp's own memos, so a test that inserts more starts the model
        // itself and waits for its own count. A failed ASSERT leaves this helper but not the test
        // that called it.
        ASSERT_TRUE(waitUntil([&] { return model().snapshot().items.size() == 3; }));
    }

    // Members are built from top to bottom and destroyed in reverse: the defaults file needs the
    // folder, env needs the three objects above it, and the view, being last, goes before
    // everything it was built from.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
    std::shared_ptr<AppDatabase> database = test::freshWorkDatabase();
    std::unique_ptr<MacWorkListView> view;
};

TEST_F(MacWorkListViewTest, ListsWorkBySectionNarrowedByScopeAndSearch)
{
    // The view is built before the model starts, as the skeleton could not be seen otherwise.
    view = std::make_unique<MacWorkListView>(env);
    view->resize(380, 700);
    view->show();
    EXPECT_EQ(view->content(), MacWorkListView::Content::skeleton);
    load();
    // Read without a further wait: once the model's snapshot holds the items, the view must
    // already have changed over.
    EXPECT_EQ(view->content(), MacWorkListView::Content::list);
    // Under all: one header for the section with both recent memos, and no archived card.
    EXPECT_EQ(keys("section:").size(), 1);
    EXPECT_EQ(keys("row:").size(), 2);

    // Spaces around the words and their case must not matter: "  NOTES " still finds the memo
    // "notes". The "#" in the expected key ends the id, so a row of an id that merely starts with
    // "notes" would not pass.
    view->setSearchText(QStringLiteral("  NOTES "));
    EXPECT_EQ(keys("row:").size(), 1);
    EXPECT_TRUE(keys("row:").first().startsWith(QStringLiteral("row:notes#")));
    view->setSearchText(QStringLiteral("nothing like it"));
    EXPECT_EQ(keys("empty:").size(), 1);
    EXPECT_TRUE(keys("empty:").first().contains(QStringLiteral("No matching work")));
    // The search is emptied because it would narrow the scopes checked below as well.
    view->setSearchText(QString());

    ASSERT_NE(appState.activeTabSession(), nullptr);
    // The scope lives in the tab session and not in the view, so the test sets it there; the rows
    // are read straight after, without a wait.
    appState.activeTabSession()->state<WorkTabState>().setScope(WorkScope::archived);
    EXPECT_TRUE(keys("section:").isEmpty()) << "a single scope shows no header";
    EXPECT_EQ(keys("row:").size(), 1);
    EXPECT_TRUE(keys("row:").first().startsWith(QStringLiteral("row:old#")));
    ASSERT_TRUE(waitUntil([&] { return faded(); }));
    test::screenshotsLightAndDark(*view, QStringLiteral("work-list-archived"));
    appState.activeTabSession()->state<WorkTabState>().setScope(WorkScope::needsYou);
    EXPECT_TRUE(keys("empty:").first().contains(QStringLiteral("Nothing needs you")));
}

// The first row of the picture holding any ink.
int firstInkRow(const QImage& image)
{
    // A pixel counts as ink as soon as it is not fully transparent, so the picture must be cleared
    // to transparent before the drawing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return y;
    // A picture without ink gives -1, which fails the caller's lower bound of 40 instead of
    // passing as row 0.
    return -1;
}

TEST_F(MacWorkListViewTest, TheEmptyStateStandsFortyBelowTheTopAndItsButtonFortyAboveTheEnd)
{
    // This database gets no rows, so SetUp's memos stay out of the list and the list itself, not a
    // search, is empty.
    model().start(test::freshWorkDatabase(QStringLiteral("-empty")));
    view = std::make_unique<MacWorkListView>(env);
    view->resize(380, 700);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == MacWorkListView::Content::list && faded(); }));
    auto* text = view->findChild<QWidget*>(QStringLiteral("work-empty-state"));
    auto* create = view->findChild<QPushButton*>(QStringLiteral("work-create-new"));
    ASSERT_TRUE(text && create);
    QWidget* box = text->parentWidget();
    ASSERT_EQ(create->parentWidget(), box);

    QImage picture(box->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Drawing the children without the box's own window background keeps the space around them
    // transparent; a filled background would put the first ink at row 0.
    box->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int symbolTop = firstInkRow(picture);
    EXPECT_GE(symbolTop, 40) << "the symbol's 28 points begin 40 below the top";
    // The upper bound leaves room for a symbol whose ink starts a little below the top of its own
    // area: 40 to 73 pass, 74 does not.
    EXPECT_LT(symbolTop, 40 + 34);
    // QRect::bottom() is the last row inside the rectangle, so a gap needs one taken off. A text
    // from 40 with a height of 100 has its bottom at 139, and a button at 152 then stands 152 -
    // 139 - 1 = 12 below it.
    EXPECT_EQ(create->geometry().top() - text->geometry().bottom() - 1, 8 + 4);
    EXPECT_EQ(box->height() - create->geometry().bottom() - 1, 40);
}

TEST_F(MacWorkListViewTest, TheSectionScrolledUnderTheTopKeepsItsHeaderPinned)
{
    // Eight memos of June and eight of April make two sections, each with enough cards to scroll.
    // With SetUp's three that is 19 items, the count awaited below.
    for (int index = 0; index < 8; ++index) {
        const std::string recent = "recent-" + std::to_string(index);
        const std::string quiet = "quiet-" + std::to_string(index);
        test::insertAsset(*database, recent.c_str(), "memo", nullptr, "2026-06-14 08:00:00.000");
        test::insertAsset(*database, quiet.c_str(), "memo", nullptr, "2026-04-01 08:00:00.000");
    }
    model().start(database);
    ASSERT_TRUE(waitUntil([&] { return model().snapshot().items.size() == 19; }));
    view = std::make_unique<MacWorkListView>(env);
    view->resize(380, 600);
    view->show();
    ASSERT_EQ(keys("section:").size(), 2);
    // The column gives null for a row it has not built, so this waits until the first header
    // really stands in the list before looking at the pinned one.
    ASSERT_TRUE(waitUntil([&] { return view->column()->row(keys("section:").first()) != nullptr; }));
    EXPECT_FALSE(view->pinnedHeader()->header()->isVisible()) << "nothing has scrolled under the top yet";

    QScrollBar* scroll = view->column()->verticalScrollBar();
    // Before the layout the maximum is 0, and scrolling to it would leave the list at its top with
    // nothing pinned.
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    ASSERT_TRUE(waitUntil([&] { return view->pinnedHeader()->header()->isVisible(); }));
    // At the end of the list the quiet section is the one under the top, so its label must begin
    // the pinned header's name. The case is ignored because the header may write the label
    // differently.
    EXPECT_TRUE(view->pinnedHeader()->header()->accessibleName().startsWith(workSectionLabel(WorkSection::quiet),
                                                                            Qt::CaseInsensitive));
    scroll->setValue(40);
    // The pinned header is visible already from the scroll to the end, so the wait is on its name:
    // it has to change back to the section of the first item.
    ASSERT_TRUE(waitUntil([&] {
        return view->pinnedHeader()->header()->accessibleName().startsWith(
            workSectionLabel(model().snapshot().items.front().placement.section), Qt::CaseInsensitive);
    }));
    ASSERT_TRUE(waitUntil([&] { return faded(); }));
    test::screenshotsLightAndDark(*view, QStringLiteral("work-list-pinned-header"));
}

TEST_F(MacWorkListViewTest, OpeningACardMovesTheHighlightAndACollapsedCardStaysCollapsed)
{
    // The items are there before the view, so the view has no skeleton to pass through, but its
    // cards still have to be waited for.
    load();
    view = std::make_unique<MacWorkListView>(env);
    view->resize(380, 700);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->card(QStringLiteral("notes")) != nullptr; }));
    MacWorkCard* card = view->card(QStringLiteral("notes"));
    QTest::mouseClick(card->row(), Qt::LeftButton);
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->section, MacSection::write);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("notes"));
    // The card is looked up again after the click, so the check holds even if opening the tab made
    // the list build its rows anew.
    EXPECT_TRUE(view->isSelected(view->card(QStringLiteral("notes"))->item()));
    ASSERT_TRUE(waitUntil([&] { return view->card(QStringLiteral("plan-doc")) != nullptr; }));
    EXPECT_FALSE(view->isSelected(view->card(QStringLiteral("plan-doc"))->item()));
    ASSERT_TRUE(waitUntil([&] { return faded(); }));
    test::screenshotsLightAndDark(*view, QStringLiteral("work-list"));
}

// Showing a card's documents turns its chevron down over a moment, and hiding them turns it back.
TEST_F(MacWorkListViewTest, TheDisclosureTurnsItsChevronWhenTheDocumentsShowOrHide)
{
    showATaskWithTwoDocuments();
    // Looks the card up at each call and gives null while the card or its disclosure does not
    // exist. A kept pointer could outlive a card that the list replaced.
    const auto disclosure = [&]() -> MacWorkDocumentsDisclosure* {
        MacWorkCard* card = view->card(QStringLiteral("task:t1"));
        return card ? card->disclosure() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return disclosure() != nullptr; }));
    const bool expanded = disclosure()->isExpanded();
    EXPECT_EQ(disclosure()->chevronAngle(), expanded ? 90 : 0) << "a card drawn anew does not turn";
    // The card may start open or closed; the loop goes to the other state and back, so both turns
    // are checked either way. From closed the values are true, then false, and the ends 90, then
    // 0.
    for (const bool shows : {!expanded, expanded}) {
        disclosure()->click();
        ASSERT_TRUE(waitUntil([&] { return disclosure() && disclosure()->isExpanded() == shows; }));
        const qreal end = shows ? 90 : 0;
        // The state flips at the click while the angle follows over time, so right after the flip
        // the chevron must not yet be at its end. A chevron that jumped would fail here.
        EXPECT_NE(disclosure()->chevronAngle(), end) << "the turn starts where the chevron stood";
        ASSERT_TRUE(waitUntil([&] { return disclosure()->chevronAngle() == end; }));
    }
}

// The documents grow in under the disclosure and shrink away again, ease-in-out over 0.15 s, fading
// as they go; with less motion they come and go at once.
TEST_F(MacWorkListViewTest, TheDocumentsGrowInAndShrinkAwayWithTheDisclosure)
{
    // The setting is fixed for the test, as a machine set to less motion would skip the fold.
    // False means full motion, and the last part of the test sets it to true.
    test::MotionOverride motionSetting(false);
    showATaskWithTwoDocuments();
    const auto card = [&] { return view->card(QStringLiteral("task:t1")); };
    ASSERT_TRUE(waitUntil([&] { return card() && card()->disclosure(); }));
    if (card()->disclosure()->isExpanded())
        card()->disclosure()->click();
    // A block that is still shrinking keeps its object name. It must be gone before the next
    // click, or the search by name further down could find the old one.
    ASSERT_TRUE(waitUntil([&] { return !card()->disclosure()->isExpanded() && !card()->findChild<QWidget*>("work-card-documents"); }));

    // A run of the fold under the block, moved to a time of its 0.15 s.
    const auto runTo = [](QWidget* block, int milliseconds) {
        // The animation is set to a point in time instead of being waited for, so the halfway
        // checks do not depend on the speed of the machine. Moving it to its full 150 ms ends it,
        // as Qt stops an animation that reaches its end.
        auto* run = block->findChild<QVariantAnimation*>(QStringLiteral("motion:unfold"));
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->duration(), 150);
        run->setCurrentTime(milliseconds);
    };
    card()->disclosure()->click();
    QWidget* growing = card()->documents();
    ASSERT_NE(growing, nullptr);
    EXPECT_EQ(card()->documentRows().size(), 2u);
    EXPECT_TRUE(unfold::moving(growing));
    // The size hint gives the height of the finished block whatever part of it is shown now; it
    // serves as the upper bound for growing here and for shrinking below.
    const int full = growing->sizeHint().height();
    // At 75 of 150 ms extent and opacity must lie strictly between their ends, which rules out a
    // block that jumps to either one.
    runTo(growing, 75);
    EXPECT_GT(unfold::shownExtent(growing), 0);
    EXPECT_LT(unfold::shownExtent(growing), full);
    EXPECT_GT(unfold::shownOpacity(growing), 0);
    EXPECT_LT(unfold::shownOpacity(growing), 1);
    runTo(growing, 150);
    EXPECT_FALSE(unfold::moving(growing));
    EXPECT_TRUE(growing->isVisibleTo(card()));

    card()->disclosure()->click();
    // Closing takes the block out of the card's own record at once, while the widget lives on as a
    // child until it has shrunk. From here it can be reached by name but not through documents().
    EXPECT_EQ(card()->documents(), nullptr);
    EXPECT_TRUE(card()->documentRows().empty());
    QPointer<QWidget> leaving = card()->findChild<QWidget*>(QStringLiteral("work-card-documents"));
    ASSERT_TRUE(leaving);
    EXPECT_TRUE(unfold::moving(leaving));
    runTo(leaving, 75);
    EXPECT_GT(unfold::shownExtent(leaving), 0);
    EXPECT_LT(unfold::shownExtent(leaving), full);
    runTo(leaving, 150);
    EXPECT_FALSE(unfold::moving(leaving));
    // The QPointer turns null when the widget is deleted, so this checks that the block is
    // destroyed and not merely hidden.
    ASSERT_TRUE(waitUntil([&] { return !leaving; })) << "the rows that left go";

    motionSetting.set(true);
    card()->disclosure()->click();
    ASSERT_NE(card()->documents(), nullptr);
    EXPECT_FALSE(unfold::moving(card()->documents()));
    EXPECT_TRUE(card()->documents()->isVisibleTo(card()));
    EXPECT_EQ(card()->disclosure()->chevronAngle(), 90);
    card()->disclosure()->click();
    leaving = card()->findChild<QWidget*>(QStringLiteral("work-card-documents"));
    // Without motion the block may be deleted already or still await its deletion; in the second
    // case it must be hidden and at rest.
    EXPECT_TRUE(!leaving || (!unfold::moving(leaving) && leaving->isHidden()));
    EXPECT_EQ(card()->disclosure()->chevronAngle(), 0);
}

// A long title keeps to one line cut at the list's width, above the status and kind line, and never
// widens the card.
TEST_F(MacWorkListViewTest, ALongTitleKeepsToOneLineWithinTheCard)
{
    // The title is changed before load(), so the model reads the long one from the start.
    test::execute(*database, "UPDATE asset SET title = 'Prepare the quarterly budget review for the whole "
                             "leadership team' WHERE id = 'notes'");
    load();
    view = std::make_unique<MacWorkListView>(env);
    view->resize(300, 700);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->card(QStringLiteral("notes")) != nullptr; }));
    // Lets pending layout work run, as the widths and positions below are read once and not waited
    // for.
    QCoreApplication::processEvents();
    MacWorkCard* card = view->card(QStringLiteral("notes"));
    auto* title = card->findChild<QLabel*>(QStringLiteral("work-row-title"));
    auto* kind = card->findChild<QLabel*>(QStringLiteral("work-row-kind"));
    ASSERT_TRUE(title && kind);
    EXPECT_LE(card->width(), 300);
    // The title's right edge is mapped into the card, because the label's own coordinates say
    // nothing of where it stands there.
    EXPECT_LE(title->mapTo(card, QPoint(title->width(), 0)).x(), card->width());
    // The label's text itself must end with the ellipsis character U+2026: the title is shortened
    // in the text and not just clipped by the label's edge.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_LT(title->height(), title->fontMetrics().height() * 2);
    EXPECT_LE(title->mapTo(card, QPoint(0, title->height())).y(), kind->mapTo(card, QPoint(0, 0)).y());
}

// The open document of a card is drawn semibold, and follows the tab from one document of the
// card to another while the card stays the highlighted one.
TEST_F(MacWorkListViewTest, TheOpenDocumentFollowsTheTabWithinACard)
{
    showATaskWithTwoDocuments();
    // Gives -1 while the card or the document's row is not there, a value that equals no font
    // weight, so the wait below simply goes on.
    const auto titleWeight = [&](const char* document) {
        MacWorkCard* card = view->card(QStringLiteral("task:t1"));
        if (!card)
            return -1;
        for (const MacWorkChildRow* row : card->documentRows())
            if (row->assetId() == QLatin1String(document))
                return int(row->titleLabel()->font().weight());
        return -1;
    };
    // The second pair goes back to the first document, so both rows gain the weight and lose it
    // again. The other document is read without a wait, since both rows have to change together.
    for (const std::pair<const char*, const char*>& documents : {std::pair{"doc-a", "doc-b"}, std::pair{"doc-b", "doc-a"}}) {
        const char* open = documents.first;
        appState.open(MacSection::write, QString::fromLatin1(open), QStringLiteral("Doc"), MacViewHint::default_);
        ASSERT_TRUE(waitUntil([&] { return titleWeight(open) == QFont::DemiBold; })) << open;
        EXPECT_EQ(titleWeight(documents.second), QFont::Normal) << documents.second;
    }
}

// The empty state shows what its own rules give, not what a state with the same words showed
// before: a search that finds nothing under quiet, then under archived.
TEST_F(MacWorkListViewTest, TheEmptyStateDrawsTheSymbolOfItsScope)
{
    // One quiet memo beside the archived one gives both scopes an item, so in each it is the
    // search that leaves the list empty. With SetUp's three this makes four items.
    test::insertAsset(*database, "left-alone", "memo", nullptr, "2026-04-01 08:00:00.000");
    model().start(database);
    ASSERT_TRUE(waitUntil([&] { return model().snapshot().items.size() == 4; }));
    const auto emptyPicture = [](const MacWorkListView& list) {
        auto* text = list.findChild<QWidget*>(QStringLiteral("work-empty-state"));
        return text ? text->grab().toImage() : QImage();
    };
    // Builds the list when the pointer is empty and otherwise reuses the one given, which is the
    // point of the test. On a list already showing an empty state the wait ends at once, so the
    // picture is what the list drew right after the scope changed.
    const auto showing = [&](std::unique_ptr<MacWorkListView>& list, WorkScope scope) {
        if (!list) {
            list = std::make_unique<MacWorkListView>(env);
            list->resize(380, 700);
            list->show();
        }
        appState.activeTabSession()->state<WorkTabState>().setScope(scope);
        list->setSearchText(QStringLiteral("zzzq"));
        EXPECT_TRUE(waitUntil([&] { return !emptyPicture(*list).isNull(); }));
        return emptyPicture(*list);
    };
    ASSERT_NE(appState.activeTabSession(), nullptr);
    const QImage quiet = showing(view, WorkScope::quiet);
    const QImage archived = showing(view, WorkScope::archived);
    std::unique_ptr<MacWorkListView> fresh;
    // The images are compared pixel by pixel. A symbol left over from the quiet scope would make
    // the reused list differ from the fresh one.
    EXPECT_EQ(archived, showing(fresh, WorkScope::archived)) << "the same as a list that showed nothing before";
    EXPECT_NE(archived, quiet) << "archivebox, not tray";
}

// The work list's empty symbol is in muted ink, in both appearances, not in the accent.
TEST_F(MacWorkListViewTest, TheEmptyStateSymbolIsMuted)
{
    model().start(database);
    ASSERT_TRUE(waitUntil([&] { return !model().snapshot().items.empty(); }));
    // Counts pixels whose red, green and blue differ from the colour by 12 or less in sum:
    // differences of 5, 4 and 3 count, 5, 4 and 4 do not. The comparison adds 1 or 0 to the count.
    // What lies below the top 80 rows is left out, so it cannot answer for the symbol.
    const auto pixelsNear = [](const QImage& image, const QColor& colour) {
        int count = 0;
        for (int y = 0; y < std::min(image.height(), 80); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                count += std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                        + std::abs(seen.blue() - colour.blue()) <= 12;
            }
        return count;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is set before the list is built, so the list and the Palette colours it
        // is compared with belong to the same one.
        Appearance::shared().setOverride(dark);
        MacWorkListView list(env);
        list.resize(380, 700);
        list.show();
        list.setSearchText(QStringLiteral("zzzq"));
        QWidget* text = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (text = list.findChild<QWidget*>(QStringLiteral("work-empty-state"))); }));
        const QImage symbol = text->grab().toImage();
        EXPECT_GT(pixelsNear(symbol, Palette::mutedInk()), 0);
        EXPECT_EQ(pixelsNear(symbol, Palette::accent()), 0);
    }
    // The appearance is shared by the whole process, so the override is taken off for the tests
    // that follow.
    Appearance::shared().setOverride(std::nullopt);
}

// The cards stand 8 from the list's sides and top; the last one ends with the list.
TEST_F(MacWorkListViewTest, TheCardsStandWhereTheirTableSays)
{
    // Eight more memos make eleven items, too many for a height of 500. The list must scroll, or
    // its last card would not have to end with the viewport.
    for (int index = 0; index < 8; ++index) {
        const std::string recent = "recent-" + std::to_string(index);
        test::insertAsset(*database, recent.c_str(), "memo", nullptr, "2026-06-14 08:00:00.000");
    }
    model().start(database);
    ASSERT_TRUE(waitUntil([&] { return model().snapshot().items.size() == 11; }));
    view = std::make_unique<MacWorkListView>(env);
    view->resize(380, 500);
    view->show();
    QScrollBar* scroll = view->column()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0 && view->column()->row(view->column()->keys().first()); }));
    QWidget* viewport = view->column()->viewport();
    QWidget* first = view->column()->row(view->column()->keys().first());
    // The first entry is measured before the scroll, which moves it and may let the column drop
    // its row.
    const int firstTop = first->mapTo(viewport, QPoint()).y();
    const int firstLeft = first->mapTo(viewport, QPoint()).x();
    // In a viewport 380 wide an entry at 8 with a width of 364 leaves 380 - (8 + 364) = 8.
    const int rightGap = viewport->width() - (firstLeft + first->width());
    scroll->setValue(scroll->maximum());
    // The last row is built lazily, once the scroll has brought it near, and the events processed
    // next let it settle in its place.
    ASSERT_TRUE(waitUntil([&] { return view->column()->row(view->column()->keys().last()) != nullptr; }));
    QCoreApplication::processEvents();
    QWidget* last = view->column()->row(view->column()->keys().last());
    // The point at the row's full height lies just past its last pixel, so it equals the
    // viewport's height when nothing remains below.
    const int lastBottom = last->mapTo(viewport, QPoint(0, last->height())).y();
    // One measured distance with its expected value. The table is checked with EXPECT, so one
    // wrong distance does not hide the others.
    struct Look {
        const char* what;
        int measured;
        int expected;
    };
    const Look looks[] = {
        {"8 above the first entry", firstTop, 8},
        {"8 left of the entries", firstLeft, 8},
        {"8 right of the entries", rightGap, 8},
        {"nothing under the last card", viewport->height() - lastBottom, 0},
    };
    for (const Look& look : looks)
        EXPECT_EQ(look.measured, look.expected) << look.what;
}

TEST_F(MacWorkListViewTest, TheAlertAndTheArchiveQuestionShowOutsideWordsAsWritten)
{
    // The model is not started here: the dialogs follow the menu state alone, and setting a value
    // there must open its dialog at once.
    view = std::make_unique<MacWorkListView>(env);
    view->show();
    view->menuState().setActionError(QStringLiteral("This <b>work</b> is locked"));
    ASSERT_NE(view->dialogs().errorDialog(), nullptr);
    // A message box left to detect the format itself would take the tags for markup and show
    // "work" in bold without them.
    EXPECT_EQ(view->dialogs().errorDialog()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->dialogs().errorDialog()->text().contains(QStringLiteral("This <b>work</b> is locked")));
    view->menuState().setActionError(QStringLiteral("Couldn't archive \u201CQ&A\u201D. Check your connection and try again."));
    EXPECT_TRUE(view->dialogs().errorDialog()->text().contains(QStringLiteral("Couldn't archive")))
        << "a later failure replaces the one shown";
    // The link runs both ways: the state opens the dialog, and rejecting the dialog clears the
    // state. An error left behind would still stand for a dialog that is gone.
    view->dialogs().errorDialog()->reject();
    EXPECT_EQ(view->menuState().actionError(), std::nullopt) << "closing the alert empties the error";

    WorkListItem item;
    item.row.root = test::workAsset(QStringLiteral("a"));
    item.row.root.title = QStringLiteral("<i>Q&A</i>");
    // A target without a document means the row's own root, so the question must carry the root's
    // title, with its tags and ampersand untouched.
    view->menuState().setArchiveConfirmation(WorkArchiveConfirmation::of(WorkTarget{item, std::nullopt}));
    ASSERT_NE(view->dialogs().archiveDialog(), nullptr);
    EXPECT_TRUE(view->dialogs().archiveDialog()->text().startsWith(QStringLiteral("Archive \u201C<i>Q&A</i>\u201D?")));
    // Cancel is the default button, so pressing Return by habit does not archive.
    EXPECT_EQ(view->dialogs().archiveDialog()->defaultButton()->text(), QStringLiteral("Cancel"));
    test::screenshotsLightAndDark(*view->dialogs().archiveDialog(), QStringLiteral("work-archive-confirmation"));
    view->dialogs().archiveDialog()->reject();
    EXPECT_EQ(view->menuState().archiveConfirmation(), std::nullopt);
}

using namespace std::chrono_literals;

// The screen's notebook runs sweep against the stand-in, on a test clock and a pause the test ends.
class MacWorkListViewSweepTest : public MacWorkListViewTest {
protected:
    static constexpr char sweepPath[] = "/api/private/mobile/notebooks/runs/sweep";

    // The view holds services that point at the clock, the pause and the backend below. Members of
    // this class are destroyed before those of its base, where the view lives, so the view has to
    // go first.
    void TearDown() override { view.reset(); }

    void showSweeping()
    {
        // The client is asked for through a function, so withServices can change while the view is
        // on show and the next look sees it. The pause drops its stop token, so it is
        // sleep.advance() that ends it.
        view = std::make_unique<MacWorkListView>(
            env, WorkRunSweepTask::Services{[this] { return withServices ? backend.sharedClient() : nullptr; }, &clock,
                                            [this](std::chrono::milliseconds pause, std::stop_token) {
                                                return sleep.sleeper()(pause);
                                            }});
        view->resize(380, 700);
        view->show();
    }

    void setRunActive(bool active)
    {
        const char* summary = active ? R"({"notebookRun":{"status":"running"}})" : R"({"notebookRun":{"status":"done"}})";
        test::execute(*database, "UPDATE asset SET workSummary = ? WHERE id = 'notes'", {summary});
        // The change goes through the database, and the wait ends when the model's items show it.
        // Call load() first: with an empty list, waiting for no active run would succeed at once.
        ASSERT_TRUE(waitUntil([&] { return workListHasActiveNotebookRuns(model().snapshot().items) == active; }));
    }

    // Both clocks move on: a pause that ends by then ends, and its pass runs.
    void pass(std::chrono::seconds seconds)
    {
        // The clock moves first, because the pass that runs when the pause ends reads it. The
        // other way round that pass would see the old time and find the minute not yet up.
        clock.advance(seconds);
        sleep.advance(seconds);
    }

    // Read from the view's own task, so a view must exist; a new view starts without a last sweep.
    std::optional<Timestamp> lastSweep() const { return view->sweepTask().throttle().lastSweep; }
    // Counts what reached the server, failed sweeps too, and goes on counting when the view is
    // replaced. Requests arrive in their own time, so a rise has to be waited for.
    std::size_t sweepsReceived() { return backend.server().requests("POST", sweepPath).size(); }

    test::TestBackend backend;
    test::TestClock clock;
    test::ManualSleep sleep;
    bool withServices = true;
};

// One sweep on show; while runs are active one a minute, the first after a change only once the
// minute since the last is up; none once no run is active.
TEST_F(MacWorkListViewSweepTest, SweepsOnShowThenEachMinuteWhileRunsAreActive)
{
    load();
    showSweeping();
    const Timestamp shown = clock.now();
    // The time is noted when the sweep starts and not when its answer comes, so it can be read
    // right after the view is shown.
    EXPECT_EQ(lastSweep(), shown);
    // Both parts are needed: the request may have arrived while its answer is still out, and the
    // next pass would then meet a running sweep.
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 1u && !view->sweepTask().isSweeping(); }));
    EXPECT_EQ(backend.server().requests("POST", sweepPath)[0].body, "{}");
    pass(10s);
    EXPECT_EQ(lastSweep(), shown) << "no run is active: the task ended after its look";

    setRunActive(true);
    EXPECT_EQ(lastSweep(), shown) << "10 s after a sweep is too soon";
    pass(60s);
    // The clock stood at 10 s when the run became active and jumps to 70 s in one move, so the
    // sweep carries 70 and not 60. The next minute counts from there: nothing at 100 s, a sweep at
    // 130 s.
    EXPECT_EQ(lastSweep(), shown + 70s);
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 2u && !view->sweepTask().isSweeping(); }));
    pass(30s);
    EXPECT_EQ(lastSweep(), shown + 70s);
    pass(30s);
    EXPECT_EQ(lastSweep(), shown + 130s);
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 3u && !view->sweepTask().isSweeping(); }));

    setRunActive(false);
    // Three idle minutes, so that a sweep merely put off by one pause would still be caught.
    for (int minute = 0; minute < 3; ++minute)
        pass(60s);
    EXPECT_EQ(lastSweep(), shown + 130s);
    EXPECT_EQ(sweepsReceived(), 3u);
}

// A failed sweep counts as one; without the services nothing goes out, but the looks go on, so
// the first look after the services come sweeps.
TEST_F(MacWorkListViewSweepTest, AFailedSweepWaitsItsMinuteAndNoServicesSendNothing)
{
    // The failure is arranged before the view is shown, since showing it sends the first sweep at
    // once.
    backend.server().failNext("POST", sweepPath, test::scriptedReply(500, R"({"error":"down"})"));
    load();
    setRunActive(true);
    showSweeping();
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 1u && !view->sweepTask().isSweeping(); }));
    // 59 s are not enough even after a failure; the second more that follows completes the 60 and
    // sends the next sweep.
    pass(59s);
    EXPECT_EQ(sweepsReceived(), 1u);
    pass(1s);
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 2u && !view->sweepTask().isSweeping(); }));

    // The old view goes before the new one is made. Assigning over it would build the new view
    // first and have two sweeping for a moment.
    view.reset();
    withServices = false;
    showSweeping();
    pass(60s);
    pass(60s);
    // A look that finds no client must not be noted as a sweep, or the first look with one would
    // have to wait out a further minute.
    EXPECT_EQ(lastSweep(), std::nullopt);
    withServices = true;
    pass(60s);
    EXPECT_EQ(lastSweep(), clock.now());
    // The third request counts from the start of the test: two came from the first view and this
    // one from the second.
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 3u && !view->sweepTask().isSweeping(); }));
}

// A sweep still out when the task starts afresh is not joined by a second one; the next goes out
// a pause after it ended.
TEST_F(MacWorkListViewSweepTest, ASlowSweepIsNeverJoinedByAnother)
{
    test::FaultServer slow(test::FaultServer::Behaviour::holdReplies);
    // The backend is pointed at the slow server before the view is shown, so that the first sweep
    // is the one held back.
    backend.pointAt(slow.baseURL());
    load();
    showSweeping();
    ASSERT_TRUE(waitUntil([&] { return slow.heldCount() == 1; }));

    // The clock alone moves here and no pause ends. With 61 s gone the minute is up, so when the
    // active run starts the task afresh, the sweep still out is what keeps a second from going.
    clock.advance(61s);
    setRunActive(true);
    EXPECT_TRUE(view->sweepTask().isSweeping());
    // The last sweep is still the one from the first showing; the fresh start has noted none of
    // its own.
    EXPECT_EQ(lastSweep(), clock.now() - 61s);
    slow.answerHeld();
    ASSERT_TRUE(waitUntil([&] { return !view->sweepTask().isSweeping(); }));

    pass(60s);
    ASSERT_TRUE(waitUntil([&] { return slow.heldCount() == 1; }));
    EXPECT_EQ(slow.received().size(), 2);
    // The two requests came one after the other: at most one was waiting for its answer at a time.
    EXPECT_EQ(slow.mostHeldAtOnce(), 1);
    slow.answerHeld();
    ASSERT_TRUE(waitUntil([&] { return !view->sweepTask().isSweeping(); }));
}

// The Work section shown again sweeps at once, however short the time since the last sweep.
TEST_F(MacWorkListViewSweepTest, ShownAgainItSweepsAtOnce)
{
    load();
    showSweeping();
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 1u && !view->sweepTask().isSweeping(); }));
    // 10 s is well within the minute, and no run is active, so it is the showing itself that
    // brings the second sweep.
    pass(10s);
    view->hide();
    view->show();
    EXPECT_EQ(lastSweep(), clock.now());
    ASSERT_TRUE(waitUntil([&] { return sweepsReceived() == 2u && !view->sweepTask().isSweeping(); }));
}

TEST(MacWorkMenuItemsTest, TheMenuShowsTheOfferedItemsAndOpensWhereItSays)
{
    // The group has a Thread, a plan as its root and one document, which together bring out the
    // menu's different items; the work item below has no Thread.
    WorkListItem group;
    group.row.id = QStringLiteral("task:t1");
    group.row.kind = WorkRow::Kind::taskGroup;
    group.row.root = test::workPlan(QStringLiteral("plan"), test::t1);
    group.row.root.title = QStringLiteral("Launch & plan");
    group.row.taskId = test::t1;
    group.row.threadId = QStringLiteral("th");
    group.row.threadSubject = QStringLiteral("Launch thread");
    group.row.children = {test::workAsset(QStringLiteral("doc"), QStringLiteral("memo"), test::t1)};
    WorkListItem orphan;
    orphan.row.kind = WorkRow::Kind::workItem;
    orphan.row.root = test::workAsset(QStringLiteral("w"), QStringLiteral("work-item"));
    AppState appState;
    MacWorkMenuState state;
    // Fills the menu and gives its items as short names in order, with "|" for a separator and
    // without the common start of the object names, so that order and grouping are compared as
    // well.
    auto shown = [&](const WorkTarget& target, QMenu& menu) {
        MacWorkMenuItems::fill(menu, target, state, {&appState, MacContainerOrigin::workList(), {}});
        QStringList names;
        for (QAction* action : menu.actions())
            names << (action->isSeparator() ? QStringLiteral("|") : action->objectName().remove(QStringLiteral("work-menu-")));
        return names;
    };
    struct Case {
        const char* name;
        WorkTarget target;
        QStringList items;
    };
    // The star belongs to rows; the plan link and the trash belong to a document inside a group.
    const Case cases[] = {
        {"a work item without a Thread starts at its star", {orphan, std::nullopt}, {"favorite", "archive"}},
        {"a task group's row", {group, std::nullopt}, {"open-in-new-tab", "|", "open-thread", "favorite", "archive"}},
        {"a document of it", {group, group.row.children[0]},
         {"open-in-new-tab", "|", "open-thread", "open-plan", "archive", "|", "trash"}},
    };
    for (const Case& test : cases) {
        QMenu menu;
        EXPECT_EQ(shown(test.target, menu), test.items) << test.name;
    }

    QMenu rowMenu;
    shown(WorkTarget{group, std::nullopt}, rowMenu);
    rowMenu.findChild<QAction*>(QStringLiteral("work-menu-open-thread"))->trigger();
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->section, MacSection::read);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("th"));
    EXPECT_EQ(appState.activeTab()->title, QStringLiteral("Launch thread"));
    // The root is a plan, so its tab opens in the tasks section with the plan hint. The tab's
    // title keeps its single ampersand, whatever the menu needs for its own labels.
    rowMenu.findChild<QAction*>(QStringLiteral("work-menu-open-in-new-tab"))->trigger();
    EXPECT_EQ(appState.activeTab()->section, MacSection::tasks);
    EXPECT_EQ(appState.activeTab()->viewHint, MacViewHint::plan);
    EXPECT_EQ(appState.activeTab()->title, QStringLiteral("Launch & plan"));

    QMenu documentMenu;
    shown(WorkTarget{group, group.row.children[0]}, documentMenu);
    // The menu has not been shown, so it gets its size here before the picture is taken.
    documentMenu.adjustSize();
    test::screenshotsLightAndDark(documentMenu, QStringLiteral("work-menu-document"));
    documentMenu.findChild<QAction*>(QStringLiteral("work-menu-open-plan"))->trigger();
    EXPECT_EQ(appState.activeTab()->section, MacSection::tasks);
    // The plan opens by the id of its task and not by the id of the plan's asset, "plan".
    EXPECT_EQ(appState.activeTab()->itemId, test::t1);
    // Archive and trash only ask; nothing runs before the answer.
    documentMenu.findChild<QAction*>(QStringLiteral("work-menu-archive"))->trigger();
    ASSERT_TRUE(state.archiveConfirmation());
    EXPECT_EQ(state.archiveConfirmation()->title, QStringLiteral("Archive \u201CTitle doc\u201D?"));
    // QIcon has no comparison of its own, so the icons are drawn at the same size and compared as
    // pictures, which covers symbol and colour at once.
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(QSize(14, 14)).toImage(); };
    QAction* trash = documentMenu.findChild<QAction*>(QStringLiteral("work-menu-trash"));
    EXPECT_EQ(drawn(trash->icon()), drawn(Symbols::icon(QStringLiteral("trash"), 14, Palette::red())))
        << "trashing is destructive";
    EXPECT_EQ(drawn(documentMenu.findChild<QAction*>(QStringLiteral("work-menu-archive"))->icon()),
              drawn(Symbols::icon(QStringLiteral("archivebox"), 14, Palette::label())));
    trash->trigger();
    // The target must name the document inside its group; the group alone would ask about trashing
    // the wrong thing.
    EXPECT_EQ(state.trashTarget(), (WorkTarget{group, group.row.children[0]}));
    EXPECT_EQ(state.actionError(), std::nullopt);
}

TEST(MacWorkListFeedTest, TheFrontWorkIsTheActiveTabsAsset)
{
    WorkListItem plain;
    plain.row.id = QStringLiteral("doc");
    plain.row.root = test::workAsset(QStringLiteral("doc"));
    plain.memberStatus.insert(QStringLiteral("doc"), WorkStatusResult{WorkStatus::ready});
    WorkListItem group;
    group.row.id = QStringLiteral("task:t1");
    group.row.taskId = test::t1;
    // The group's root is a memo that belongs to the task, so the row has no plan to offer to a
    // plan tab.
    group.row.root = test::workAsset(QStringLiteral("memo-of-task"), QStringLiteral("memo"), test::t1);
    const std::vector<WorkListItem> items{plain, group};
    // Gives an optional tab with a section and an item id, so the cases can also hold "no tab" in
    // the same column.
    auto tab = [](MacSection section, std::optional<QString> itemId) {
        MacTab made;
        made.section = section;
        made.itemId = std::move(itemId);
        return std::optional<MacTab>(made);
    };
    struct Case {
        const char* name;
        std::optional<MacTab> tab;
        std::optional<FrontWork> front;
    };
    // The section decides first: the id "doc" counts in a write tab but not in a read tab, where
    // it names a thread. A document missing from the list is still the front work, just not ready.
    const Case cases[] = {
        {"no tab", std::nullopt, std::nullopt},
        {"a tab without an item", tab(MacSection::write, std::nullopt), std::nullopt},
        {"a ready document", tab(MacSection::write, QStringLiteral("doc")), FrontWork{QStringLiteral("doc"), true}},
        {"a document not in the list", tab(MacSection::write, QStringLiteral("x")), FrontWork{QStringLiteral("x"), false}},
        {"a plan tab whose row has no plan", tab(MacSection::tasks, test::t1), std::nullopt},
        {"a thread", tab(MacSection::read, QStringLiteral("doc")), std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MacWorkListFeed::frontWork(test.tab, items), test.front) << test.name;
}

TEST(WorkStatusLineTest, ShowsTheWordsOrTheStatusWordAndNothingForNone)
{
    const WorkStatusLine working(WorkStatusResult{WorkStatus::working});
    EXPECT_EQ(working.shownText(), QStringLiteral("Working"));
    EXPECT_EQ(working.dot()->accessibleName(), QStringLiteral("Working"));
    const WorkStatusLine failed(WorkStatusResult{WorkStatus::failed, QStringLiteral("Stopped responding")});
    EXPECT_EQ(failed.shownText(), QStringLiteral("Stopped responding"));
    EXPECT_EQ(failed.dot()->accessibleName(), QStringLiteral("Failed: Stopped responding"));
    // The words and details are filled in on purpose: a status of none must hide the line even
    // when there is text to show.
    const WorkStatusResult none{WorkStatus::none, QStringLiteral("words"), QStringLiteral("details")};
    const WorkStatusLine nothing(none);
    EXPECT_TRUE(nothing.isHidden());
    EXPECT_EQ(nothing.dot(), nullptr);
    EXPECT_EQ(WorkStatusLine::dot(none, 7, nullptr), nullptr);

    struct Case {
        const char* type;
        const char* label;
    };
    // The last type is made up and must fall back to "Document", so an unknown type still gets a
    // label.
    const Case kinds[] = {{"taskplan", "Plan"}, {"Scientific", "Notebook"}, {"work-item", "Work item"}, {"nonesuch", "Document"}};
    for (const Case& kind : kinds)
        EXPECT_EQ(test::workAsset(QStringLiteral("a"), QString::fromLatin1(kind.type)).kindLabel(),
                  QString::fromLatin1(kind.label))
            << kind.type;
}

} // namespace
} // namespace keldra
