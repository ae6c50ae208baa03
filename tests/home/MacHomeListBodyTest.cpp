/*
 * Runs the home thread list as a real widget over a scripted backend and checks its rows,
 * animation, mouse handling, menus, accessibility names and pixels. The fixture fills the Thread
 * and archived models first, then builds the list body on them, so a test starts with three
 * Threads in three sections. Tests change the models, the search field or the tab's scope, then
 * read back the model's rows, the view's rects, the motion's painted rects or a grabbed image.
 * Appearance, reduced motion and next meetings live in shared objects that outlast a test, so
 * overrides and meetings are put back afterwards.
 */
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/Defaults.h"
#include "home/HomeViewModel.h"
#include "home/views/MacHomeListBody.h"
#include "home/views/MacHomeListDelegate.h"
#include "home/views/MacHomeListModel.h"
#include "home/views/MacHomeListMotion.h"
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/MacPinnedSectionHeader.h"
#include "threads/views/MacThreadRow.h"
#include "threads/views/MacThreadScopeMenu.h"
#include "ui/Appearance.h"
#include "ui/MacPinnedHeaders.h"
#include "ui/Palette.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MotionPreference.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Threads made here differ in id, section, title and favourite alone. The fixed summary and date
// are the texts the accessibility test looks for, so changing them here changes what that test
// must expect.
ThreadTrack track(QString id, ThreadListSection section, QString title, bool favorite = false)
{
    ThreadTrack track;
    track.id = std::move(id);
    track.section = section;
    track.title = std::move(title);
    track.summary = QStringLiteral("A short summary of where things stand.");
    track.timestamp = QStringLiteral("Today · 3:05 PM");
    track.iconName = QStringLiteral("envelope");
    track.iconColor = QColor(91, 133, 121);
    track.iconBackground = QColor(240, 253, 244);
    track.isFavorite = favorite;
    return track;
}

// Member order matters here: members are destroyed in reverse, so the body, declared last, goes
// before the models, bindings and backend it was built on.
class MacHomeListBodyTest : public ::testing::Test {
protected:
    MacHomeListBodyTest()
    {
        // One Thread per section, in list order: index 0 is A1, 1 is O1, 2 is R1. Later tests rely
        // on these positions, and on A1 being the one favourite.
        threads.setThreads({track("A1", ThreadListSection::action, "Invoice from Acme", true),
                            track("O1", ThreadListSection::other, "Lunch plans"),
                            track("R1", ThreadListSection::resolved, "Q3 budget review")});
        archived.setApi(backend.sharedClient());
        // The reply must be queued before load() sends its request. X2 has an empty subject on
        // purpose: the click test uses it to check the fallback tab title.
        backend.server().failNext("GET", "/api/private/mobile/threads/archived",
                                  scriptedReply(200, R"([{"id":"X1","subject":"Old offsite","summary":"Venue options",)"
                                                     R"("deletedAt":"2026-12-15T10:00:00Z"},{"id":"X2","subject":""}])"));
        runTask(archived.load());
        // The two bindings write into the fixture's own fields, which lets a test read searchText
        // to see what the field handed on.
        body = std::make_unique<MacHomeListBody>(MacHomeListBody::Inputs{
            state, threads, archived, home, pinnedHeaders, defaults, Binding<QString>::to(searchText),
            Binding<bool>::to(favoritesOnly), [] { return std::shared_ptr<APIClient>(); },
            [this](const ThreadTrack& track) { renamed.push_back(track.id); }});
        body->resize(420, 640);
        body->show();
    }

    ~MacHomeListBodyTest() override
    {
        // The overrides sit in process-wide objects, so a dark or reduced-motion setting left
        // behind would leak into the next test.
        Appearance::shared().setOverride(std::nullopt);
        MotionPreference::shared().setOverride(std::nullopt);
    }

    // The rows as short names: "#action" for a header, the id for a Thread or archived item.
    QStringList rowNames() const
    {
        // A row is a variant, so the alternatives are tried in turn. The empty state is a row too
        // and gives its title, which means an empty list reads as one name, not none.
        QStringList names;
        for (const HomeListRow& row : body->model().rows()) {
            if (const auto* header = std::get_if<HomeSectionRow>(&row))
                names << u'#' + thread_list_section::toRaw(header->section);
            else if (const auto* t = std::get_if<HomeThreadRow>(&row))
                names << t->track->id;
            else if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
                names << item->id;
            else if (const auto* empty = std::get_if<HomeListEmptyState>(&row))
                names << empty->title;
        }
        return names;
    }

    QRect rowRect(const QString& id) const
    {
        // The rect is in viewport coordinates and moves with scrolling, so take it again after a
        // scroll or a model change.
        return body->listView()->visualRect(body->model().index(body->model().rowOf(id)));
    }

    // The row with the key: an id, or "#" and a section for a header.
    QModelIndex indexOf(const QString& key) const
    {
        // Headers have no id for rowOf() to find, hence the scan by key. A key no longer in the
        // list gives an invalid index, for which the view returns an empty rect.
        for (int row = 0; row < body->model().rowCount(); ++row)
            if (body->model().key(body->model().index(row)) == key)
                return body->model().index(row);
        return {};
    }

    QRect keyRect(const QString& key) const { return body->listView()->visualRect(indexOf(key)); }

    QRect paintedRect(const QString& key) const
    {
        // Takes the row's final layout rect and returns where the motion draws it at this moment.
        // The two are equal when nothing animates.
        return body->motion().paintedRect(indexOf(key), keyRect(key));
    }

    // Rows that are gone from the model but still drawn while their space closes, by key. Looking
    // up an absent key with [] yields an empty QRect of height 0, so tests check the height before
    // trusting a rect.
    std::map<QString, QRect> leaving() const
    {
        std::map<QString, QRect> rows;
        for (const MacHomeListMotion::LeavingRow& row : body->motion().leavingRows())
            rows[row.key] = row.rect;
        return rows;
    }

    // The entries of the row's context menu, dividers as "-".
    QStringList menuOf(const QString& id)
    {
        QStringList titles;
        // Connected before the request and for one shot only, so a later call does not fill this
        // call's list. The slot writes to a local by reference, so the menu has to become ready
        // before the emit below returns.
        QObject::connect(body.get(), &MacHomeListBody::contextMenuReady, body.get(), [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // The close is queued, not called directly, so it reaches the menu once it is up and
            // handling events.
            QTimer::singleShot(0, menu, &QMenu::close);
        }, Qt::SingleShotConnection);
        emit body->listView()->customContextMenuRequested(rowRect(id).center());
        return titles;
    }

    // The symbol of one entry of the row's context menu, as drawn.
    QImage menuSymbol(const QString& id, const QString& title)
    {
        // Stays a null image if no entry has the title, so a comparison with a drawn symbol then
        // fails. The 14 by 14 size has to match the one the expected symbol is drawn at.
        QImage symbol;
        QObject::connect(body.get(), &MacHomeListBody::contextMenuReady, body.get(), [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (action->text() == title)
                    symbol = action->icon().pixmap(QSize(14, 14)).toImage();
            QTimer::singleShot(0, menu, &QMenu::close);
        }, Qt::SingleShotConnection);
        emit body->listView()->customContextMenuRequested(rowRect(id).center());
        return symbol;
    }

    // As typing does: the field's text changes by an edit.
    void search(const QString& text)
    {
        QLineEdit& field = *body->filterSet()->searchField();
        // QLineEdit::setText() does not emit textEdited, which is sent for user edits only, so the
        // signal is emitted by hand.
        field.setText(text);
        emit field.textEdited(text);
    }

    void setScope(MacThreadScope scope)
    {
        // The scope belongs to the active tab's state, not to the list. Pending layout requests
        // are delivered at once, so that rects read next belong to the new scope.
        state.activeTabSession()->state<ThreadTabState>().setHomeThreadScope(scope);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    TestBackend backend;
    QTemporaryDir folder;
    // Reads folder in its initialiser, so folder must stay declared above it.
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    AppState state;
    ThreadsViewModel threads;
    ArchivedThreadsModel archived;
    HomeViewModel home;
    MacPinnedHeaders pinnedHeaders;
    QString searchText;
    bool favoritesOnly = false;
    QStringList renamed;
    std::unique_ptr<MacHomeListBody> body;
};

TEST_F(MacHomeListBodyTest, GroupsUnderHeadersAndNarrowsToTheTabsScope)
{
    EXPECT_EQ(rowNames(), (QStringList{"#action", "A1", "#other", "O1", "#resolved", "R1"}));

    // Matching ignores case and the outer spaces, so this finds "Q3 budget review", while the
    // bound text keeps exactly what was typed. A section with no match loses its header as well.
    search(QStringLiteral("  BUDGET "));
    EXPECT_EQ(rowNames(), (QStringList{"#resolved", "R1"}));
    EXPECT_EQ(searchText, QStringLiteral("  BUDGET "));
    search({});

    // A scope of a single section shows its rows without a header.
    setScope(MacThreadScope::action);
    EXPECT_EQ(rowNames(), (QStringList{"A1"}));
    setScope(MacThreadScope::archived);
    EXPECT_EQ(rowNames(), (QStringList{"X1", "X2"}));
    setScope(MacThreadScope::resolved);
    threads.setThreads({});
    EXPECT_EQ(rowNames(), (QStringList{"No threads yet"}));
}

// A screen reader hears what each row paints: a Thread's title, summary, drafts and date, and a
// section header's count.
TEST_F(MacHomeListBodyTest, RowsTellAScreenReaderWhatTheyPaint)
{
    ThreadTrack drafted = track("A1", ThreadListSection::action, "Invoice from Acme", true);
    drafted.draftCount = 2;
    // Two Threads in one section make the header's count 2, which tells it apart from a count of
    // sections or a fixed 1.
    threads.setThreads({drafted, track("A2", ThreadListSection::action, "Lunch plans")});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(body->listView());
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    const QString header = MacPinnedSectionHeader::title(ThreadListSection::action) + QStringLiteral(", 2");
    EXPECT_TRUE(names.contains(header)) << names.join(u'|').toStdString();
    // Found by its beginning, because the name goes on after the title with the other painted
    // texts.
    const auto row = std::find_if(names.begin(), names.end(),
                                  [](const QString& name) { return name.startsWith(QStringLiteral("Invoice from Acme")); });
    ASSERT_NE(row, names.end()) << names.join(u'|').toStdString();
    for (const QString& painted : {QStringLiteral("A short summary of where things stand."),
                                   MacThreadRow::draftsLabel(2), QStringLiteral("Today · 3:05 PM")})
        EXPECT_TRUE(row->contains(painted)) << row->toStdString() << " lacks " << painted.toStdString();

    // The empty state reads its title, and the line under it as its description.
    threads.setThreads({});
    ASSERT_EQ(body->model().rows().size(), 1u);
    // Points into the model's own rows, so the list must not change again until the last
    // comparison below.
    const auto* empty = std::get_if<HomeListEmptyState>(&body->model().rows().front());
    ASSERT_NE(empty, nullptr);
    ASSERT_FALSE(empty->subtitle.isEmpty());
    // Without a running screen reader the view tells no interface of the change: ask anew.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(list));
    // The old interface pointer is dead after the deletion, so it is replaced before the children
    // are read.
    list = QAccessible::queryAccessibleInterface(body->listView());
    QStringList texts;
    for (int i = 0; i < list->childCount(); ++i)
        texts << list->child(i)->text(QAccessible::Name) + u'|' + list->child(i)->text(QAccessible::Description);
    EXPECT_TRUE(texts.contains(empty->title + u'|' + empty->subtitle)) << texts.join(u';').toStdString();
}

TEST_F(MacHomeListBodyTest, AnArchivedRowLeavesTheModelAtOnceAndItsSpaceClosesOverTheAnimation)
{
    // Forces motion on, so the test does not depend on the machine's own setting.
    MotionPreference::shared().setOverride(false);
    // Taken before archiving: afterwards #other and O1 have no index, and R1 has already moved in
    // the layout.
    const QRect oldOther = keyRect("#other");
    const QRect oldRow = keyRect("O1");
    const QRect oldBelow = keyRect("R1");

    runTask(threads.archive(QStringLiteral("O1")));
    EXPECT_EQ(rowNames(), (QStringList{"#action", "A1", "#resolved", "R1"}));
    MacHomeListMotion& motion = body->motion();
    ASSERT_TRUE(motion.isRunning());
    // Paused so that the clock cannot advance between checks; setCurrentTime() then picks the
    // moment to look at.
    motion.animation().pause();
    // O1 was the only Thread under #other, so that header leaves with it and #resolved takes over
    // its top.
    EXPECT_EQ(keyRect("#resolved").top(), oldOther.top()) << "the layout is the new one from the start";

    motion.animation().setCurrentTime(0);
    EXPECT_EQ(paintedRect("R1").top(), oldBelow.top()) << "the row below starts where it was";
    EXPECT_EQ(leaving()["O1"], QRect(0, oldRow.top(), oldRow.width(), oldRow.height()));

    // A moment strictly between start and end, which needs the animation to last longer than 100
    // ms.
    motion.animation().setCurrentTime(100);
    EXPECT_GT(paintedRect("R1").top(), keyRect("R1").top());
    EXPECT_LT(paintedRect("R1").top(), oldBelow.top());
    const QRect halfway = leaving()["O1"];
    EXPECT_GT(halfway.height(), 0);
    EXPECT_LT(halfway.height(), oldRow.height());
    // QRect::bottom() is the last row of pixels inside, so one is added to get where the next row
    // starts: top 100 and height 20 give bottom 119, and the next row begins at 120.
    EXPECT_EQ(leaving()["#other"].bottom() + 1, halfway.top()) << "the closing rows stay joined";
    EXPECT_EQ(halfway.bottom() + 1, paintedRect("#resolved").top()) << "and the row below follows them";
    EXPECT_FALSE(isBlank(takeScreenshot(*body, "home-list-archiving")));

    // Reaching the full duration ends the animation even from the paused state, and that must also
    // drop the leaving rows.
    motion.animation().setCurrentTime(motion.animation().duration());
    EXPECT_FALSE(motion.isRunning());
    EXPECT_TRUE(leaving().empty());
    EXPECT_EQ(paintedRect("R1"), keyRect("R1")) << "every row ends in its place";
}

TEST_F(MacHomeListBodyTest, OnlyRemovalsAndSectionChangesOfTheThreadsAnimate)
{
    // A copy, since each case replaces or edits the published list and the next one must start
    // from the same three Threads.
    const std::vector<ThreadTrack> initial = threads.threads();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool reduceMotion;
        bool animates;
    };
    const Case cases[] = {
        {"archive", [&] { runTask(threads.archive(QStringLiteral("A1"))); }, false, true},
        {"section change",
         [&] {
             std::vector<ThreadTrack> moved = initial;
             moved[1].section = ThreadListSection::resolved;
             threads.setThreads(std::move(moved));
         },
         false, true},
        {"favourite", [&] { threads.toggleFavorite(QStringLiteral("O1")); }, false, false},
        {"new Thread from sync",
         [&] {
             std::vector<ThreadTrack> grown = initial;
             grown.push_back(track("N1", ThreadListSection::other, "Fresh"));
             threads.setThreads(std::move(grown));
         },
         false, false},
        {"typing", [&] { search(QStringLiteral("lunch")); }, false, false},
        {"archive with reduced motion", [&] { runTask(threads.archive(QStringLiteral("A1"))); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters. The search and the list are restored first; restoring may itself
        // start an animation, for instance when a moved Thread goes back, so the motion is stopped
        // after that. Only then is the motion setting chosen and the change made.
        search({});
        threads.setThreads(initial);
        body->motion().stop();
        MotionPreference::shared().setOverride(c.reduceMotion);
        c.change();
        EXPECT_EQ(body->motion().isRunning(), c.animates);
        // R1 is the last row, so whatever closes above it shifts it: drawn and laid-out places
        // differ exactly while animating. In the typing case R1 is filtered out and both rects
        // come from an invalid index.
        EXPECT_EQ(paintedRect("R1") != keyRect("R1"), c.animates);
    }
}

// The rows point into the list they were made from. A new list with the same rows reports only the
// changed ones, and every row then reads the new list; typing over one list changes nothing
// that stays.
TEST_F(MacHomeListBodyTest, ANewListUpdatesOnlyTheChangedRowsAndTheRowsReadIt)
{
    const MacHomeListModel& model = body->model();
    std::vector<int> changed;
    int reset = 0;
    // Records just the first row of each signal, so the two changed rows must be reported
    // separately. O1 is row 3 and R1 row 5; one signal spanning 3 to 5 would record only 3.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex&) { changed.push_back(first.row()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    std::vector<ThreadTrack> renamed = threads.threads();
    renamed[1].title = QStringLiteral("Dinner plans");
    renamed[2].summary = QStringLiteral("Signed off.");
    threads.setThreads(std::move(renamed));

    EXPECT_EQ(reset, 0);
    EXPECT_EQ(changed, (std::vector<int>{model.rowOf(QStringLiteral("O1")), model.rowOf(QStringLiteral("R1"))}));
    QStringList titles;
    for (const HomeListRow& row : model.rows()) {
        if (const auto* thread = std::get_if<HomeThreadRow>(&row)) {
            // Compares addresses, not values: a row still pointing into the previous list could
            // show the right text and yet be dangling.
            EXPECT_EQ(thread->track, &*std::find_if(threads.threads().begin(), threads.threads().end(),
                                                     [&](const ThreadTrack& t) { return t.id == thread->track->id; }));
            titles << thread->track->title;
        }
    }
    EXPECT_EQ(titles, (QStringList{"Invoice from Acme", "Dinner plans", "Q3 budget review"}));

    changed.clear();
    search(QStringLiteral("plans"));
    search({});
    EXPECT_TRUE(changed.empty());
    // One reset for narrowing to "plans" and one for widening again.
    EXPECT_EQ(reset, 2);
}

// The list's stack: 8 points above the first card, 8 between cards, and nothing below the last,
// which a list scrolled to its end shows against the lower edge. A scroll bar shows only once the
// cards overflow.
TEST_F(MacHomeListBodyTest, CardsStandEightApartAndTheListEndsWithTheLastOne)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_FALSE(body->listView()->verticalScrollBar()->isVisibleTo(body.get())) << "three cards fit";
    std::vector<ThreadTrack> many;
    // Twelve cards are more than the 640-point-high body can show, which brings up the scroll bar.
    for (int i = 0; i < 12; ++i)
        many.push_back(track(QStringLiteral("T%1").arg(i), ThreadListSection::other, QStringLiteral("Thread %1").arg(i)));
    threads.setThreads(std::move(many));
    QListView& list = *body->listView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Asks the view anew at each call, so the same lambda gives scrolled positions further down.
    const auto card = [&](int row) { return MacHomeListDelegate::cardRect(list.visualRect(body->model().index(row))); };
    const int last = body->model().rowCount() - 1;
    ASSERT_EQ(rowNames().last(), QStringLiteral("T11"));
    // The row before T0 is the #other header. The -1 counts the pixels strictly between: a bottom
    // of 99 and a top of 108 leave 100 to 107, which is 8.
    EXPECT_EQ(card(body->model().rowOf("T0")).top() - card(body->model().rowOf("T0") - 1).bottom() - 1, 8);
    EXPECT_EQ(card(last).top() - card(last - 1).bottom() - 1, 8);

    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list.verticalScrollBar()->isVisibleTo(body.get()));
    // In a viewport 500 high the last pixel row is 499, hence the -1.
    EXPECT_EQ(card(last).bottom(), list.viewport()->height() - 1);
}

TEST_F(MacHomeListBodyTest, AClickOpensTheRowInTheActiveTabAndTheStarTogglesTheFavourite)
{
    const QRect row = rowRect("O1");
    QListView& list = *body->listView();
    // Item views take mouse input on their viewport, and row rects use its coordinates. Press and
    // release at one point make the click.
    sendMouse(*list.viewport(), QEvent::MouseButtonPress, row.center());
    sendMouse(*list.viewport(), QEvent::MouseButtonRelease, row.center());
    ASSERT_TRUE(state.activeTab());
    EXPECT_EQ(state.activeTab()->itemId, QStringLiteral("O1"));
    EXPECT_EQ(state.activeTab()->title, QStringLiteral("Lunch plans"));
    // The opened Thread's card is drawn selected; the others are not.
    const QImage shown = list.viewport()->grab().toImage();
    // Samples 12 across and 40 down from the row's corner: 8 for the gap beside the card and 4
    // into it. The content starts 12 inside the card, so no text or icon covers this spot.
    const auto cardFill = [&](const QString& id) { return shown.pixelColor(rowRect(id).topLeft() + QPoint(8 + 4, 40)); };
    EXPECT_EQ(hex(cardFill("O1")), hex(Palette::selectedSurface()));
    EXPECT_EQ(hex(cardFill("A1")), hex(Palette::panelBackground()));

    setScope(MacThreadScope::archived);
    const QRect untitled = rowRect("X2");
    sendMouse(*list.viewport(), QEvent::MouseButtonPress, untitled.center());
    sendMouse(*list.viewport(), QEvent::MouseButtonRelease, untitled.center());
    EXPECT_EQ(state.activeTab()->title, QStringLiteral("Thread"));

    setScope(MacThreadScope::all);
    // From the row to the card's content: 8 of gap plus 12 of padding at the left, top and right,
    // but 12 alone at the bottom, where a row has no gap. A row 420 wide leaves 380 for content.
    const QRect card = rowRect("A1").adjusted(8 + 12, 8 + 12, -8 - 12, -12);
    const QPoint star = MacThreadRow::starHitArea(card, threads.threads().front(), {}).center();
    sendMouse(*list.viewport(), QEvent::MouseButtonPress, star);
    sendMouse(*list.viewport(), QEvent::MouseButtonRelease, star);
    EXPECT_FALSE(threads.threads().front().isFavorite);
    EXPECT_EQ(state.activeTab()->title, QStringLiteral("Thread")) << "the star does not open the row";
}

// The star through the list's delegate and the row menu's Favorite each mark the Thread and reach
// the backend: the toggle publishes a new list, which frees the rows the click read its id from.
TEST_F(MacHomeListBodyTest, TheStarAndTheMenusFavoriteReachTheBackend)
{
    threads.setApiClient(backend.sharedClient());
    const auto favoritePuts = [&](const char* id) {
        return backend.server().requests("PUT", std::string("/api/private/mobile/threads/") + id + "/favorite").size();
    };
    // Walks the current list at each call, because a toggle publishes a new one and a kept
    // reference would go stale.
    const auto isFavorite = [&](const QString& id) {
        for (const ThreadTrack& each : threads.threads())
            if (each.id == id)
                return each.isFavorite;
        return false;
    };
    QListView& list = *body->listView();
    const QRect card = rowRect("O1").adjusted(8 + 12, 8 + 12, -8 - 12, -12);
    const QPoint star = MacThreadRow::starHitArea(card, threads.threads()[1], {}).center();
    sendMouse(*list.viewport(), QEvent::MouseButtonPress, star);
    sendMouse(*list.viewport(), QEvent::MouseButtonRelease, star);
    EXPECT_TRUE(isFavorite("O1"));
    // The mark changes at once, but the request goes out asynchronously, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return favoritePuts("O1") == 1; }));

    QObject::connect(body.get(), &MacHomeListBody::contextMenuReady, body.get(), [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Unfavorite"))
                QTimer::singleShot(0, menu, [menu, action] {
                    // Triggered before the close, while the menu and its action are still there.
                    // The menu is also the timer's context, so nothing fires if it is destroyed
                    // first.
                    action->trigger();
                    menu->close();
                });
    }, Qt::SingleShotConnection);
    emit list.customContextMenuRequested(rowRect("O1").center());
    // Checked right after the emit, so the menu must have run its timer before that emit returns.
    // The count below is 2 because it includes the PUT from the star.
    EXPECT_FALSE(isFavorite("O1"));
    EXPECT_TRUE(waitUntil([&] { return favoritePuts("O1") == 2; }));
}

TEST_F(MacHomeListBodyTest, RowMenusFollowTheThreadsSectionAndFavourite)
{
    // Seven entries shared by the rows of live Threads, so mid(7) below starts at the ones that
    // depend on the section, and mid(2, 1) is the favourite entry.
    const QStringList common{"Open in New Tab", "-", "Unfavorite", "Rename...", "Set Workspace", "Copy Link", "-"};
    EXPECT_EQ(menuOf("A1"), common + QStringList({"Resolve", "Archive"}));
    EXPECT_EQ(menuOf("O1").mid(7), (QStringList{"Do Later", "Resolve", "Archive"}));
    EXPECT_EQ(menuOf("R1").mid(2, 1), QStringList{"Favorite"});
    EXPECT_EQ(menuOf("R1").mid(7), (QStringList{"Do Later", "Unresolve", "Archive"}));

    const auto drawn = [](const char* name, QColor colour) {
        return Symbols::icon(QString::fromLatin1(name), 14, colour).pixmap(QSize(14, 14)).toImage();
    };
    // Compares whole images, so symbol, size and colour must all agree.
    EXPECT_EQ(menuSymbol("A1", "Archive"), drawn("archivebox", Palette::red())) << "archiving is destructive";
    EXPECT_EQ(menuSymbol("A1", "Resolve"), drawn("checkmark.circle", Palette::label()));

    setScope(MacThreadScope::archived);
    EXPECT_EQ(menuOf("X1"), (QStringList{"Open in New Tab", "-", "Unarchive"}));
}

// Blends a translucent colour over an opaque one, channel by channel: black at alpha 0.2 over
// white gives 255 * 0.8 = 204.
QColor over(const QColor& top, const QColor& under)
{
    const auto mix = [&](int a, int b) { return int(std::lround(a * top.alphaF() + b * (1 - top.alphaF()))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

// The largest difference in one channel, not a sum: (10, 20, 30) against (12, 17, 30) is 3.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Under the search row lies the faint separator, one point high across the pane, by value in both
// appearances (a plain line would take the text colour).
TEST_F(MacHomeListBodyTest, TheLineUnderTheSearchRowIsTheFaintSeparator)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        const QImage shot = body->grab().toImage();
        // The first pixel row below the search row, as bottom() still lies inside it.
        const int below = body->filterSet()->geometry().bottom() + 1;
        // Both edges and the middle, so a line with side margins would fail.
        for (const int x : {0, body->width() / 2, body->width() - 1}) {
            // The pixel just above stands for what the separator is blended over. The tolerance of
            // 2 allows for rounding in the painting.
            const QColor under = shot.pixelColor(x, below - 1);
            EXPECT_LE(distance(shot.pixelColor(x, below), over(Palette::separator(), under)), 2) << "x " << x;
        }
        EXPECT_EQ(shot.pixelColor(body->width() / 2, below + 1), Palette::panelBackground()) << "the line is one high";
    }
}

// A row shows its Thread's next meeting whenever the store has one: at the list pane's default
// width the badge stands after the drafts mark, in the muted ink in both appearances.
TEST_F(MacHomeListBodyTest, ARowsMeetingShowsAtTheDefaultListWidth)
{
    ThreadTrack planning = track("A1", ThreadListSection::action, "Quarterly planning #1");
    planning.memoryCount = 1;
    planning.draftCount = 2;
    threads.setThreads({planning});
    // The meeting's year is far ahead, so it counts as coming whenever the test runs.
    ThreadNextMeetingsStore::shared().setMeetings(
        {{"A1", {"S1", "E1", "google", "primary", "Planning", "2099-01-04 15:00:00.000", std::nullopt, std::nullopt}}});
    body->resize(300, 640);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        // The same content rect the row is painted in, so the layout computed from it can be
        // matched against pixels of the viewport.
        const QRect content = MacHomeListDelegate::cardRect(rowRect("A1")).adjusted(12, 12, -12, -12);
        const auto layout = MacThreadRow::layout(QRectF(content), planning, MacThreadRowState::of(planning, false));
        ASSERT_TRUE(layout.meeting);
        ASSERT_TRUE(layout.drafts);
        EXPECT_GT(layout.meeting->left(), layout.drafts->rect.right());
        // The layout uses QRectF, whose right() is the edge itself, while QRect::right() is the
        // last pixel inside. Content from 20 and 260 wide gives 279 and 280, hence the +1.
        EXPECT_LE(layout.meeting->right(), content.right() + 1);
        EXPECT_GT(layout.meeting->width(), 40) << "the symbol and the start of the text";
        const QImage rows = body->listView()->viewport()->grab().toImage();
        bool inked = false;
        const QRect badge = layout.meeting->toAlignedRect();
        // One pixel near the ink is enough. Thin glyphs are blended with the background when
        // smoothed, so an exact match cannot be expected, and the scan stops at the first hit.
        for (int y = badge.top(); y <= badge.bottom() && !inked; ++y)
            for (int x = badge.left(); x <= badge.right() && !inked; ++x)
                inked = distance(rows.pixelColor(x, y), Palette::mutedInk()) <= 24;
        EXPECT_TRUE(inked) << "the badge is drawn in the muted ink";
    }
    ThreadNextMeetingsStore::shared().setMeetings({});
}

TEST_F(MacHomeListBodyTest, ScreenshotsOfTheGroupedArchivedAndEmptyList)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? "dark" : "light";
        setScope(MacThreadScope::all);
        QImage grouped = takeScreenshot(*body, "home-list-grouped-" + suffix);
        EXPECT_FALSE(isBlank(grouped));
        setScope(MacThreadScope::archived);
        EXPECT_FALSE(isBlank(takeScreenshot(*body, "home-list-archived-" + suffix)));
        search(QStringLiteral("nothing like this"));
        // A search without a match has its own message, different from the "No threads yet" of a
        // list with nothing in it.
        EXPECT_EQ(rowNames(), (QStringList{"No matching threads"}));
        EXPECT_FALSE(isBlank(takeScreenshot(*body, "home-list-empty-" + suffix)));
        // Cleared so that the dark round starts again from the full list.
        search({});
    }
}

} // namespace
