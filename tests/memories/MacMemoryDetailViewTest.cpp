/*
 * Shows a memory's detail screen in a real widget with no services behind it, and checks what
 * appears on it and what it does to the window's tabs, defaults and queued actions. The fixture
 * opens a Home tab and a memory tab in one AppState; every test but the last makes a view for the
 * memory tab, binds the fixture's model to it and sets the model's fields by hand in place of a
 * load. Many checks follow a setter directly, since the view reacts within the call; where layout
 * or closing may come later, the event loop runs first. The last test calls the header's rename
 * alone, against a test backend.
 */
#include "api/models/MemoryDetailResponse.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacViewEnvironment.h"
#include "app/MacWindowDefaults.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "core/Defaults.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryDetailHeader.h"
#include "memories/views/MacMemoryDetailView.h"
#include "memories/views/MacMemoryScreenState.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Shown = MacMemoryDetailView::Shown;

// Gives the detail the id of the fixture's memory. Empty text leaves the transcript at its default
// instead of adding a segment without words, so a length of zero stands for a memory that has no
// transcript.
MemoryDetailResponse recordedDetail(const QString& transcriptText = {})
{
    MemoryDetailResponse detail;
    detail.id = QStringLiteral("mem-1");
    detail.title = QStringLiteral("Planning sync");
    if (!transcriptText.isEmpty()) {
        TranscriptSegmentDTO segment;
        segment.text = transcriptText;
        detail.transcript = MemoryTranscript{std::vector<TranscriptSegmentDTO>{segment}, std::nullopt};
    }
    return detail;
}

// A memory screen in a window state of its own, without the program's services: nothing loads by
// itself, and the test binds and drives the model through its setters.
class MacMemoryDetailViewTest : public ::testing::Test {
protected:
    // Home is opened as well, so the memory's tab is not the only one when the deletion test
    // closes it.
    MacMemoryDetailViewTest()
    {
        appState.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
        tabId = appState.openTab(MacSection::memories, QStringLiteral("mem-1"), QStringLiteral("Planning sync"),
                                 MacViewHint::default_);
        // Repeats the tab's id, section and memory id, so that the view, the session and the
        // AppState all refer to the same tab.
        session = std::make_shared<MacTabSession>(tabId, MacSection::memories, QStringLiteral("mem-1"), true);
        // Every change is complete when the call returns.
        MotionPreference::shared().setOverride(true);
    }

    // The override sits in a shared object that outlives the fixture; left set, it would carry
    // over to later tests in the same process.
    ~MacMemoryDetailViewTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    // Sizes and shows the view before returning it, because isVisible() is true only when all of a
    // widget's ancestors are shown, and the geometry checks need a laid-out window. No model is
    // bound yet; bind() comes next.
    std::unique_ptr<MacMemoryDetailView> makeView()
    {
        auto view = std::make_unique<MacMemoryDetailView>(env, QStringLiteral("mem-1"), tabId, session, true);
        view->resize(1000, 700);
        view->show();
        return view;
    }

    // Sets the model on the tab's state first, so that the state already holds it while the view
    // binds to the same one.
    void bind(MacMemoryDetailView& view)
    {
        view.tabState().setViewModel(model);
        view.bind(model);
    }

    // Searches the tabs again on each call and returns a marker when none has the id, so one
    // string comparison tells a renamed, an unchanged and a closed tab apart.
    QString tabTitle() const
    {
        for (const MacTab& tab : appState.tabs())
            if (tab.id == tabId)
                return tab.title;
        return QStringLiteral("<closed>");
    }

    // Returns false for a child that does not exist as well as for one that is hidden; an
    // EXPECT_FALSE on it holds in either case.
    static bool visible(const QWidget& view, const char* name)
    {
        const auto* found = view.findChild<QWidget*>(QString::fromLatin1(name));
        return found && found->isVisible();
    }

    // The order of these members matters: the defaults file lies in dir, auth is given the address
    // of defaults, and env is built from appState, auth and defaults. Destruction runs in reverse,
    // so each one outlives what was built from it.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
    QString tabId;
    std::shared_ptr<MacTabSession> session;
    // The null stands where the notes tests pass a backend's client, which is why a retry on this
    // model can only end in an error.
    std::shared_ptr<MemoryDetailViewModel> model =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
};

// Without services the spinner stays; a bound model then shows, in turn, each state of its load.
TEST_F(MacMemoryDetailViewTest, TheFrameFollowsTheModelsLoad)
{
    auto view = makeView();
    // Gives anything queued by showing the view its chance to run, so the checks prove that no
    // model gets bound and the spinner is not just a first moment.
    QApplication::processEvents();
    EXPECT_EQ(view->shown(), Shown::progress);
    EXPECT_EQ(view->boundViewModel(), nullptr);
    EXPECT_TRUE(visible(*view, "memory-progress"));

    // One moment of a load: four values for the model, then what the view must show for them.
    struct Case {
        const char* name;
        bool loading;
        bool timedOut;
        std::optional<QString> error;
        bool detail;
        Shown shown;
        bool syncing;
    };
    // The rows run in order on one model, so each also tests the step from the row before. They
    // fix the precedence too: a timeout during loading keeps the skeleton and only adds the
    // syncing notice, and a detail wins over an error.
    const Case cases[] = {
        {"loading", true, false, std::nullopt, false, Shown::skeleton, false},
        {"timed out", true, true, std::nullopt, false, Shown::skeleton, true},
        {"failed", false, false, QStringLiteral("The request timed out. Please try again."), false, Shown::failure, false},
        {"loaded", false, false, std::nullopt, true, Shown::content, false},
        {"loaded over an old error", false, false, QStringLiteral("Gone"), true, Shown::content, false},
    };
    bind(*view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four fields are set for every row, because the model keeps what the last row left:
        // "failed" has to drop the timeout set by "timed out". The checks wait for the last
        // setter, as the states in between mix two rows.
        model->setDetail(c.detail ? std::optional(recordedDetail()) : std::nullopt);
        model->setIsLoading(c.loading);
        model->setDidTimeout(c.timedOut);
        model->setError(c.error);
        EXPECT_EQ(view->shown(), c.shown);
        EXPECT_EQ(visible(*view, "memory-syncing"), c.syncing);
        EXPECT_NE(view->header(), nullptr);
        EXPECT_EQ(visible(*view, "memory-ask-bar"), c.shown == Shown::content);
        // The one row that expects a failure also has an error text, so c.error can be
        // dereferenced here. The last row has an error too, but shows its content.
        if (c.shown == Shown::failure) {
            EXPECT_EQ(view->findChild<QLabel*>("memory-failure-text")->text(), *c.error);
        }
    }

    // Retry loads again: without a local database that load fails for its own reason.
    model->setDetail(std::nullopt);
    // Differs from the text the retry ends with, so the wait below can only succeed if the click
    // really started a load.
    model->setError(QStringLiteral("Gone"));
    view->findChild<QAbstractButton*>("memory-failure-retry")->click();
    EXPECT_TRUE(test::waitUntil([&] { return model->error() == QStringLiteral("Local sync unavailable"); }));
    EXPECT_EQ(view->shown(), Shown::failure);
}

// A text note shows its notes at once, before any detail, without tab bar or ask bar, and only
// it takes the save shortcut.
TEST_F(MacMemoryDetailViewTest, ATextNoteShowsItsNotesAlone)
{
    auto view = makeView();
    bind(*view);
    // Starts as an ordinary memory that is still loading, so that the changes checked further down
    // come from the single setter that follows.
    model->setIsLoading(true);
    EXPECT_EQ(view->shown(), Shown::skeleton);
    EXPECT_FALSE(view->saveNoteAction()->isEnabled());

    // Loading is still on, so this flag outranks the state that kept the skeleton up a moment ago.
    model->setKnownTextNote(true);
    EXPECT_EQ(view->shown(), Shown::content);
    EXPECT_TRUE(visible(*view, "memory-notes-tab"));
    EXPECT_FALSE(visible(*view, "memory-header-tab-row"));
    EXPECT_FALSE(visible(*view, "memory-header-duration"));
    EXPECT_TRUE(visible(*view, "memory-header-sidebar"));
    EXPECT_FALSE(visible(*view, "memory-ask-bar"));
    EXPECT_TRUE(view->saveNoteAction()->isEnabled());
    // No detail has arrived and so there is no title; the header falls back to its wording for a
    // note without one.
    EXPECT_EQ(view->header()->titleText(), QStringLiteral("Untitled note"));
    // A recording's menu also has entries to regenerate the summary and to retranscribe. Comparing
    // the whole list, without separators, shows that neither is offered for a note.
    QMenu more;
    view->header()->buildMoreMenu(more);
    QStringList entries;
    for (const QAction* action : more.actions())
        if (!action->isSeparator())
            entries << action->objectName();
    EXPECT_EQ(entries, QStringList{"memory-move-to-trash"});
}

// The tab bar and links switch the content; the ask bar leaves the notes tab alone and steps aside
// for the insights sidebar while the summary shows.
TEST_F(MacMemoryDetailViewTest, TabsSwitchTheContentAndTheAskBarMakesRoom)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    // The defaults file is new for each test, so this is the sidebar's state when nothing has been
    // stored: open.
    EXPECT_TRUE(view->isInsightsSidebarShown());
    const QWidget* askBar = view->askBar();
    ASSERT_NE(askBar, nullptr);
    // Kept as a number because the bar is about to move: once the sidebar has gone, its right edge
    // must lie beyond this one.
    const int besideSidebar = askBar->geometry().right();

    view->header()->sidebarToggle().click();
    EXPECT_FALSE(view->sidebarOpen());
    EXPECT_EQ(view->header()->sidebarToggle().toolTip(), QStringLiteral("Show sidebar"));
    EXPECT_FALSE(view->isInsightsSidebarShown());
    EXPECT_GT(view->askBar()->geometry().right(), besideSidebar);
    // The second click brings back the starting state, on screen and in the stored default, and
    // leaves the sidebar open for the tab switches below.
    view->header()->sidebarToggle().click();
    EXPECT_EQ(view->header()->sidebarToggle().toolTip(), QStringLiteral("Hide sidebar"));
    EXPECT_TRUE(mac_window_defaults::memorySidebarOpen.read(defaults));

    struct Case {
        MacMemoryTab tab;
        const char* content;
        bool askBar;
    };
    // Summary is the tab a new screen starts on, so the transcript comes first to make each step a
    // real switch. Ending on the summary shows that the ask bar returns after the notes tab took
    // it away.
    for (const Case& c : {Case{MacMemoryTab::transcript, "keldra::MacMemoryTranscriptTab", true},
                          Case{MacMemoryTab::notes, "keldra::MacMemoryNotesTab", false},
                          Case{MacMemoryTab::summary, "keldra::MacMemorySummaryTab", true}}) {
        view->selectTab(c.tab);
        ASSERT_NE(view->tabContent(), nullptr);
        // className() gives the name with its namespace, hence the keldra:: in the table.
        EXPECT_STREQ(view->tabContent()->metaObject()->className(), c.content);
        // On the notes tab the bar is absent rather than hidden: askBar() returns null, so its
        // result has to be checked before use.
        EXPECT_EQ(view->askBar() != nullptr, c.askBar);
    }
}

// The floating bar takes the height of what it shows: the question as it grows, and the one row while
// an answer streams.
TEST_F(MacMemoryDetailViewTest, TheAskBarFollowsItsContentsHeight)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    ASSERT_NE(view->askBar(), nullptr);
    // True when the bar has exactly the height it asks for. It fetches the bar on each call and is
    // polled, because a change of content reaches the geometry through later events.
    const auto settled = [&] {
        const QWidget* bar = view->askBar();
        return bar->height() == bar->sizeHint().height();
    };
    ASSERT_TRUE(test::waitUntil(settled));
    // The resting height, with an empty question and no answer under way. A longer question must
    // exceed it, streaming must fall below it, and both must come back to it.
    const int rows = view->askBar()->height();
    const int bottom = view->askBar()->geometry().bottom();

    view->tabState().setAIInputText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    // Both conditions are needed: settled() may still be true from before the new text was laid
    // out, and a greater height alone may be a step on the way to the final one.
    ASSERT_TRUE(test::waitUntil([&] { return view->askBar()->height() > rows && settled(); }));
    // Widget y coordinates grow downward, so a taller bar with the same bottom edge has moved its
    // top edge up.
    EXPECT_EQ(view->askBar()->geometry().bottom(), bottom) << "it grows upward";

    // Returns to the resting height before streaming starts, so that the drop that follows is due
    // to streaming alone.
    view->tabState().setAIInputText(QString());
    ASSERT_TRUE(test::waitUntil([&] { return view->askBar()->height() == rows; }));
    view->tabState().chatViewModel().setIsStreaming(true);
    ASSERT_TRUE(test::waitUntil([&] { return view->askBar()->height() < rows && settled(); }));
    view->tabState().chatViewModel().setIsStreaming(false);
    ASSERT_TRUE(test::waitUntil([&] { return view->askBar()->height() == rows; }));
}

// The tab bar row ends at the divider; the More menu shows its entries' tool tips.
TEST_F(MacMemoryDetailViewTest, TheHeadersTabRowAndMenuTips)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    // The layout may still have events to handle, and the positions compared below are final only
    // after that.
    QApplication::processEvents();
    const QWidget* tabs = view->findChild<QWidget*>(QStringLiteral("memory-header-tabs"));
    const QWidget* divider = view->findChild<QWidget*>(QStringLiteral("memory-header-divider"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(divider, nullptr);
    // Both points are mapped to the view, since the two widgets need not share a parent. A row at
    // y 40 with a height of 30 ends at 70, and the divider's top must be 70 as well: one less is
    // an overlap, one more a gap.
    EXPECT_EQ(tabs->mapTo(view.get(), QPoint(0, tabs->height())).y(), divider->mapTo(view.get(), QPoint(0, 0)).y());
    const auto* more = view->findChild<QToolButton*>(QStringLiteral("memory-header-more"));
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    // A QMenu shows no tool tips for its actions unless told to; without this the reason given on
    // a disabled entry, such as a recording too short to summarize, would never appear.
    EXPECT_TRUE(more->menu()->toolTipsVisible());
}

// Folding the Ask AI bar leaves its tab on the bar's bottom edge inside the body; unfolding brings
// the whole bar back there. The bar is placed by the size it asks for once the fold is shown.
TEST_F(MacMemoryDetailViewTest, TheAskBarFoldsAndUnfoldsInsideTheBody)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    // qobject_cast returns null for a null pointer and for a widget of another class, so the
    // assertion below covers both.
    auto* bar = qobject_cast<MacMinimizableChatBar*>(view->askBar());
    ASSERT_NE(bar, nullptr);
    QWidget* body = bar->parentWidget();
    // Gives a rectangle in the body's coordinates however deep the widget lies, where geometry()
    // would be relative to its direct parent. The widget must be a descendant of the body.
    const auto inBody = [body](const QWidget& widget) {
        return QRect(widget.mapTo(body, QPoint(0, 0)), widget.size());
    };
    // Searches at the moment of the call, so a button that a fold or an unfold has just created is
    // found.
    const auto control = [bar](const char* name) {
        return bar->findChild<QAbstractButton*>(QString::fromLatin1(name));
    };
    QApplication::processEvents();
    ASSERT_NE(bar->content(), nullptr);
    EXPECT_TRUE(body->rect().contains(inBody(*bar->content())));
    const int bottom = bar->geometry().bottom();
    // QRect::bottom() is the top plus the height minus one, so a bar that ends with a body 600
    // high has a bottom of 599.
    EXPECT_EQ(bottom, body->height() - 1);

    // The second round starts from a bar that has already been folded and unfolded. Comparing it
    // with the bottom edge measured before the first round reveals a drift that adds up.
    for (int round = 0; round < 2; ++round) {
        control("chat-bar-minimize")->click();
        QApplication::processEvents();
        QAbstractButton* show = control("chat-bar-show");
        ASSERT_NE(show, nullptr);
        const QRect tab = inBody(*show);
        EXPECT_TRUE(body->rect().contains(tab)) << round << ": tab at y " << tab.y() << ", body " << body->height();
        // The tab was mapped to the body, and the bar's geometry is relative to the body as its
        // parent, so the two bottom edges share one scale.
        EXPECT_EQ(tab.bottom(), bottom) << round;

        show->click();
        QApplication::processEvents();
        ASSERT_NE(bar->content(), nullptr);
        const QRect content = inBody(*bar->content());
        EXPECT_TRUE(body->rect().contains(content)) << round << ": bar at y " << content.y();
        EXPECT_EQ(bar->geometry().bottom(), bottom) << round;
        EXPECT_EQ(bar->height(), bar->sizeHint().height()) << round;
    }
}

// A queued action waits for the detail and then runs once.
TEST_F(MacMemoryDetailViewTest, AQueuedActionWaitsForTheDetailAndRunsOnce)
{
    auto view = makeView();
    bind(*view);
    // No detail is set yet, so the entry has to stay in the account's map and the screen on its
    // summary.
    appState.account().setPendingMemoryActions({{QStringLiteral("mem-1"), MacMemoryActionKind::retranscribe}});
    EXPECT_EQ(view->tabState().selectedTab(), MacMemoryTab::summary);
    EXPECT_TRUE(appState.account().pendingMemoryActions().contains(QStringLiteral("mem-1")));

    model->setDetail(recordedDetail());
    // Running the action shows as a move to the transcript tab and takes the entry out of the map;
    // with the entry gone, the second call below finds nothing to do.
    view->runPendingMemoryAction();
    EXPECT_EQ(view->tabState().selectedTab(), MacMemoryTab::transcript);
    EXPECT_TRUE(appState.account().pendingMemoryActions().empty());

    // Goes back to the summary, so that a second run would be visible as another jump to the
    // transcript.
    view->selectTab(MacMemoryTab::summary);
    view->runPendingMemoryAction();
    EXPECT_EQ(view->tabState().selectedTab(), MacMemoryTab::summary);

    // Another memory's action is not this screen's.
    appState.account().setPendingMemoryActions({{QStringLiteral("mem-2"), MacMemoryActionKind::retranscribe}});
    // The detail is there by now, so only the memory id holds this action back. Its entry stays in
    // the map for a screen that shows mem-2.
    EXPECT_EQ(view->tabState().selectedTab(), MacMemoryTab::summary);
    EXPECT_TRUE(appState.account().pendingMemoryActions().contains(QStringLiteral("mem-2")));
}

// The model's request for confirmation opens the dialog; closing it, by any button, clears it.
TEST_F(MacMemoryDetailViewTest, TheRetranscribeConfirmationClearsTheRequestWhenClosed)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    EXPECT_EQ(view->retranscribeConfirmation(), nullptr);

    // The setter returns with the dialog already open, so the dialog must not block: with exec()
    // the test would never reach its own click on Cancel.
    model->setRetranscribeNeedsConfirmation(true);
    QMessageBox* dialog = view->retranscribeConfirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->text(), QStringLiteral("Replace your edits?"));
    EXPECT_NE(dialog->findChild<QAbstractButton*>("memory-retranscribe-replace"), nullptr);
    // Cancel has to lower the flag in the model and drop the dialog; the next request below starts
    // from that cleared state.
    dialog->findChild<QAbstractButton*>("memory-retranscribe-cancel")->click();
    EXPECT_FALSE(model->retranscribeNeedsConfirmation());
    EXPECT_EQ(view->retranscribeConfirmation(), nullptr);

    // Cleared by the model itself: the dialog goes without acting.
    model->setRetranscribeNeedsConfirmation(true);
    ASSERT_NE(view->retranscribeConfirmation(), nullptr);
    model->setRetranscribeNeedsConfirmation(false);
    EXPECT_EQ(view->retranscribeConfirmation(), nullptr);
}

// A deleted memory closes its tab, but not a tab that moved on to something else.
TEST_F(MacMemoryDetailViewTest, DeletingTheMemoryClosesItsTabOnlyWhileItShowsIt)
{
    auto view = makeView();
    bind(*view);
    // The third argument is the memory the tab shows now and the fourth the one it moves to.
    // Afterwards the tab shows mem-9 while the view still holds mem-1.
    appState.updateTab(tabId, MacSection::memories, QStringLiteral("mem-1"), QStringLiteral("mem-9"),
                       QStringLiteral("Other"), std::nullopt);
    model->setIsDeleted(true);
    // The closing may be queued; looking at the title without running events first would prove
    // little.
    QApplication::processEvents();
    EXPECT_EQ(tabTitle(), QStringLiteral("Other"));

    appState.updateTab(tabId, MacSection::memories, QStringLiteral("mem-9"), QStringLiteral("mem-1"),
                       QStringLiteral("Planning sync"), std::nullopt);
    // The flag is still true from the first half. It is lowered first so that the view sees a
    // change to true now that its tab is back on mem-1.
    model->setIsDeleted(false);
    model->setIsDeleted(true);
    QApplication::processEvents();
    EXPECT_EQ(tabTitle(), QStringLiteral("<closed>"));
}

// Leaving drops the pending debounced save, stops dictation and lets go of the memory.
TEST_F(MacMemoryDetailViewTest, LeavingCancelsThePendingSaveAndLetsGo)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    const int generation = model->loadGeneration();
    // The summary is showing, so the wait is started on the screen state itself instead of by
    // typing in the notes tab. Hiding the view counts as leaving.
    view->screen().notesSave.edited(std::chrono::seconds(1));
    view->hide();
    EXPECT_FALSE(view->screen().notesSave.isWaiting());
    EXPECT_GT(model->loadGeneration(), generation);
}

// The Regenerate Summary entry refuses what the model would refuse: 1 to 139 characters.
TEST_F(MacMemoryDetailViewTest, RegenerateSummaryIsOffForATooShortTranscript)
{
    struct Case {
        int characters;
        bool enabled;
    };
    auto view = makeView();
    bind(*view);
    // The lengths lie on both sides of each edge: 0 means no transcript and is not refused, 1 and
    // 139 end the refused range, and 140 is the first one long enough. The check after the loop
    // has 139 letters and a combining accent: 140 QChars, but 139 characters to a reader, so still
    // too short.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{139, false}, Case{140, true}}) {
        SCOPED_TRACE(c.characters);
        model->setDetail(recordedDetail(QString(c.characters, QLatin1Char('a'))));
        // A new menu for each length, so that the entry's state and tool tip are worked out from
        // the transcript just set.
        QMenu more;
        view->header()->buildMoreMenu(more);
        const QAction* summarize = more.findChild<QAction*>("memory-regenerate-summary");
        ASSERT_NE(summarize, nullptr);
        EXPECT_EQ(summarize->isEnabled(), c.enabled);
        EXPECT_EQ(summarize->toolTip(), c.enabled ? QStringLiteral("Regenerate the summary from the transcript")
                                                  : QStringLiteral("This recording is too short to summarize."));
    }
    // Characters as a reader counts them: an accent written as its own code point is one.
    EXPECT_TRUE(MacMemoryDetailHeader::isTooShortToSummarize(QString(139, QChar(0x65)) + QChar(0x301)));
}

// Symbols in the tertiary ink, texts and idle icons in the secondary ink, in both appearances.
TEST_F(MacMemoryDetailViewTest, HeaderInksAndTheDestructiveTrash)
{
    auto view = makeView();
    bind(*view);
    model->setDetail(recordedDetail());
    // One view goes through both appearances, so its icons and texts have to be recoloured when
    // the override changes, not only when they are made.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        for (const auto& [chip, symbol] :
             {std::pair{"memory-header-date", "clock"}, std::pair{"memory-header-duration", "timer"}}) {
            SCOPED_TRACE(chip);
            const QWidget* row = view->findChild<QWidget*>(QString::fromLatin1(chip));
            ASSERT_NE(row, nullptr);
            const QLabel* icon = nullptr;
            const QLabel* text = nullptr;
            // A chip's symbol is a label with a pixmap and its text one without. The conditional
            // yields one of the two pointers as the target of the assignment.
            for (const QLabel* label : row->findChildren<QLabel*>())
                (label->pixmap().isNull() ? text : icon) = label;
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(text, nullptr);
            // Compares pixels with the same symbol drawn afresh. The label's own device pixel
            // ratio is passed on, since another ratio would give an image of another size and fail
            // even in the right ink.
            EXPECT_EQ(icon->pixmap().toImage(), Symbols::pixmap(QString::fromLatin1(symbol), 11, Palette::faintInk(),
                                                                icon->devicePixelRatioF()).toImage());
            EXPECT_EQ(text->palette().color(QPalette::WindowText), Palette::mutedInk());
        }
        for (const char* button : {"memory-header-share", "memory-header-more"}) {
            SCOPED_TRACE(button);
            const auto* tool = view->findChild<QToolButton*>(QString::fromLatin1(button));
            ASSERT_NE(tool, nullptr);
            const char* symbol = tool->objectName() == QLatin1String("memory-header-share") ? "square.and.arrow.up" : "ellipsis";
            // The ink is asked for after the override was set, so the expected icon belongs to the
            // appearance being tested.
            EXPECT_EQ(tool->icon().pixmap(QSize(14, 14)).toImage(),
                      Symbols::icon(QString::fromLatin1(symbol), 14, Palette::mutedInk()).pixmap(QSize(14, 14)).toImage());
        }
    }
    // Later tests must not inherit the override, and the menu below is then built and compared in
    // one and the same appearance.
    Appearance::shared().setOverride(std::nullopt);

    // The last value marks a destructive entry, drawn in red. The other two take the label ink,
    // unlike the header's own buttons, which use the muted one.
    const std::tuple<const char*, const char*, bool> entries[] = {
        {"memory-regenerate-summary", "sparkles", false},
        {"memory-retranscribe", "waveform", false},
        {"memory-move-to-trash", "trash", true},
    };
    QMenu more;
    view->header()->buildMoreMenu(more);
    for (const auto& [name, symbol, destructive] : entries) {
        SCOPED_TRACE(name);
        const QAction* action = more.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        const QColor ink = destructive ? Palette::red() : Palette::label();
        EXPECT_EQ(action->icon().pixmap(QSize(14, 14)).toImage(),
                  Symbols::icon(QString::fromLatin1(symbol), 14, ink).pixmap(QSize(14, 14)).toImage());
    }
}

// The tab takes the new title only once the backend stored it.
TEST_F(MacMemoryDetailViewTest, RenamingRetitlesTheTabOnlyOnSuccess)
{
    test::TestBackend backend;
    backend.server().seedDemoShapes();
    // The stand-in refuses a memory it does not have.
    appState.updateTab(tabId, MacSection::memories, QStringLiteral("mem-1"), QStringLiteral("mem-missing"),
                       QStringLiteral("Planning sync"), std::nullopt);
    test::runTask(MacMemoryDetailHeader::renameMemory(backend.sharedClient(), appState, tabId,
                                                      QStringLiteral("mem-missing"), QStringLiteral("Lost")));
    // Counting the request shows that the server was asked and refused; the unchanged title alone
    // could also mean that nothing was sent.
    EXPECT_EQ(backend.server().requests("PUT", "/api/private/mobile/memories/mem-missing/title").size(), 1u);
    EXPECT_EQ(tabTitle(), QStringLiteral("Planning sync"));

    appState.updateTab(tabId, MacSection::memories, QStringLiteral("mem-missing"), QStringLiteral("mem-demo-1"),
                       QStringLiteral("Planning sync"), std::nullopt);
    // The backend does have mem-demo-1, so it is only the null client that keeps this rename from
    // succeeding.
    test::runTask(MacMemoryDetailHeader::renameMemory(nullptr, appState, tabId, QStringLiteral("mem-demo-1"),
                                                      QStringLiteral("Offline")));
    EXPECT_EQ(tabTitle(), QStringLiteral("Planning sync"));

    test::runTask(MacMemoryDetailHeader::renameMemory(backend.sharedClient(), appState, tabId,
                                                      QStringLiteral("mem-demo-1"), QStringLiteral("Budget sync")));
    // One request in all for this memory, which also shows that the attempt without a client sent
    // none.
    EXPECT_EQ(backend.server().requests("PUT", "/api/private/mobile/memories/mem-demo-1/title").size(), 1u);
    EXPECT_EQ(tabTitle(), QStringLiteral("Budget sync"));
}

} // namespace
} // namespace keldra
