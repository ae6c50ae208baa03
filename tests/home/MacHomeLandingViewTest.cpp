/*
 * Checks what the home landing puts into the active tab: today's digest when its date is known,
 * otherwise the first Thread once the digest lookup has ended or the wait runs out, and an empty
 * home when there is no Thread to open. The tests change the shared AppState and then read the
 * tab's item id, because the landing acts by changing that tab. Later tests measure the empty
 * home's labels and cards, and the last two follow a listen request from openDigest to the digest
 * view that takes it up.
 */
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "app/Navigation.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "home/DailyDigestDetailModel.h"
#include "home/HomeDigestActions.h"
#include "home/views/DailyDigestDetailView.h"
#include "home/views/DigestCardSurface.h"
#include "home/views/MacDigestDetailView.h"
#include "home/views/MacHomeEmptyView.h"
#include "home/views/MacHomeLandingView.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using ListSection = ThreadListSection;

class MacHomeLandingViewTest : public ::testing::Test {
protected:
    // The landing works on the active tab, so each test starts with a home tab that has no item
    // yet.
    void SetUp() override { state.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_); }

    // The view is given a size but not shown; tests that measure its layout call show()
    // themselves. Handling the pending events lets work queued during construction finish before
    // the first check.
    std::unique_ptr<MacHomeLandingView> land()
    {
        auto view = std::make_unique<MacHomeLandingView>(env);
        view->resize(900, 640);
        QCoreApplication::processEvents();
        return view;
    }
    // Gives nullopt both when no tab is active and when the active tab has no item.
    std::optional<QString> shownItem() const { return state.activeTab() ? state.activeTab()->itemId : std::nullopt; }
    void addThread() { ThreadsViewModel::shared(state).setThreads({{.id = "t1", .title = "First", .section = ListSection::action}}); }

    // The order of these members matters: auth points to defaults, and env is built from state,
    // auth and defaults, so each must be constructed before and destroyed after its users.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState state;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr), {.defaults = &defaults}};
    MacViewEnvironment env{state, auth, defaults};
};

TEST_F(MacHomeLandingViewTest, LandsOnTodaysDigestAtOnceAndOnTheFirstThreadOnceTheLookupEnded)
{
    addThread();
    state.account().setTodayDigestDate(QStringLiteral("2024-03-05"));
    auto view = land();
    EXPECT_EQ(shownItem(), "digest:2024-03-05") << "the digest wins over Threads";

    // The first landing left the digest in the tab, so the tab is put back to a home without an
    // item before the next one.
    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    state.account().setTodayDigestDate(std::nullopt);
    // A lookup that ended without a date leaves nothing to wait for, so the thread opens during
    // land().
    state.account().setTodayDigestChecked(true);
    view = land();
    EXPECT_EQ(shownItem(), "t1");
}

TEST_F(MacHomeLandingViewTest, WaitsForTheLookupAndOpensTheDigestItFinds)
{
    addThread();
    auto view = land();
    EXPECT_TRUE(view->isWaiting());
    EXPECT_EQ(shownItem(), std::nullopt);
    // The key joins three parts with bars: the digest date, empty here, whether the lookup has
    // ended, and the id of the first Thread.
    EXPECT_EQ(view->landingKey(), "|false|t1");
    APIDailyDigest digest;
    digest.localDate = QStringLiteral("2024-03-05");
    // Recording the digest is enough to open it: the waiting view reacts within this call, with no
    // event handling in between.
    recordTodayDigest(state.account(), digest);
    EXPECT_EQ(shownItem(), "digest:2024-03-05");

    // Without an answer in time the first Thread opens after the wait; a change of that Thread
    // starts the wait over.
    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    // The digest recorded above has to be taken back, or the next landing would open it at once
    // instead of waiting.
    state.account().setTodayDigestDate(std::nullopt);
    state.account().setTodayDigestChecked(false);
    view = land();
    ASSERT_TRUE(view->isWaiting());
    ThreadsViewModel::shared(state).setThreads({{.id = "t2", .title = "Second", .section = ListSection::action}});
    EXPECT_TRUE(view->isWaiting());
    EXPECT_EQ(view->landingKey(), "|false|t2");
    // Ends the wait by hand, so the test does not depend on real time passing.
    view->endWait();
    EXPECT_EQ(shownItem(), "t2");

    // Leaving during the wait opens nothing.
    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    view = land();
    ASSERT_TRUE(view->isWaiting());
    // Destroys the view in the middle of its wait. The events handled next would give a leftover
    // callback its chance to open the thread.
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownItem(), std::nullopt);
}

// The first Thread is the first of the active tab's home scope: a change of scope switches between
// the empty home and a wait for that Thread, and opens it at once once the lookup has ended.
TEST_F(MacHomeLandingViewTest, TheActiveTabsScopeChoosesTheThreadToLandOn)
{
    // The two threads sit in different sections, so each scope used below gives another result: t1
    // at the start, none for resolved, t2 for other.
    ThreadsViewModel::shared(state).setThreads({{.id = "t1", .title = "First", .section = ListSection::action},
                                                {.id = "t2", .title = "Second", .section = ListSection::other}});
    auto view = land();
    ASSERT_TRUE(view->isWaiting());
    // With no thread in the scope there is nothing to wait for, so the empty home appears even
    // though the lookup has not ended.
    setActiveHomeThreadScope(state, MacThreadScope::resolved);
    EXPECT_FALSE(view->isWaiting());
    EXPECT_NE(view->emptyView(), nullptr);
    setActiveHomeThreadScope(state, MacThreadScope::other);
    EXPECT_EQ(view->emptyView(), nullptr);
    EXPECT_TRUE(view->isWaiting());
    EXPECT_EQ(view->landingKey(), "|false|t2");

    setActiveHomeThreadScope(state, MacThreadScope::resolved);
    // The end of the lookup opens nothing while the scope is empty; the later change to other then
    // opens t2 without a wait.
    state.account().setTodayDigestChecked(true);
    EXPECT_EQ(shownItem(), std::nullopt);
    setActiveHomeThreadScope(state, MacThreadScope::other);
    EXPECT_EQ(shownItem(), "t2");

    // Another account's tabs come under the same tab id: a landing kept across it hears the new
    // tab's scope.
    state.account().setTodayDigestChecked(false);
    auto again = land();
    setActiveHomeThreadScope(state, MacThreadScope::resolved);
    ASSERT_NE(again->emptyView(), nullptr);
    // Replaces the tabs while the landing stays alive. The scope is set again afterwards because
    // it belongs to the tab, and the final switch to other shows that the landing follows the new
    // one.
    state.resetForAccount();
    setActiveHomeThreadScope(state, MacThreadScope::resolved);
    ASSERT_NE(again->emptyView(), nullptr);
    setActiveHomeThreadScope(state, MacThreadScope::other);
    EXPECT_EQ(again->emptyView(), nullptr);
    EXPECT_TRUE(again->isWaiting());
}

TEST_F(MacHomeLandingViewTest, WithNothingToLeadWithTheEmptyHomeOffersCaptureAndAChat)
{
    // No digest and no thread are set, so the empty home is there at once, without waiting for the
    // lookup.
    auto view = land();
    MacHomeEmptyView* empty = view->emptyView();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(shownItem(), std::nullopt) << "nothing opens";
    EXPECT_TRUE(empty->findChild<QWidget*>(QStringLiteral("home-welcome")) != nullptr) << "a first-time user is welcomed";
    QStringList cards;
    for (auto* card : empty->findChildren<QAbstractButton*>(QStringLiteral("home-capture-card")))
        cards << card->accessibleName();
    EXPECT_EQ(cards, (QStringList{"Quick capture", "Import file", "Connect app"}));
    screenshotsLightAndDark(*view, QStringLiteral("home-empty"));

    // Two spaces, hello, a space and a line break open a chat of hello alone; spaces alone do nothing.
    empty->setComposeDraft(QStringLiteral("   "));
    // Nothing is left of this draft once it is trimmed, so send() returns without opening a chat
    // and leaves the spaces in the field.
    empty->send();
    EXPECT_EQ(empty->composeDraft(), "   ");
    EXPECT_EQ(shownItem(), std::nullopt);
    // The id is kept to show that the chat takes over this tab rather than opening another.
    const QString tab = *state.activeTabId();
    empty->setComposeDraft(QStringLiteral("  hello \n"));
    empty->send();
    EXPECT_EQ(empty->composeDraft(), "");
    ASSERT_TRUE(state.activeTab());
    EXPECT_EQ(state.activeTab()->id, tab);
    EXPECT_EQ(state.activeTab()->title, "New Chat");
    EXPECT_EQ(state.activeTab()->initialMessage, "hello");
    // Only the prefix of the new chat's id is fixed; the rest is left open.
    EXPECT_TRUE(state.activeTab()->itemId->startsWith(QLatin1String("new-")));

    // "Connect app" opens the settings on the email section.
    empty->findChildren<QAbstractButton*>(QStringLiteral("home-capture-card")).at(2)->click();
    EXPECT_EQ(state.navigation().settingsSection(), MacSettingsSection::email);
}

// The welcome's title and line open their lines 4 points apart, the cards' subtitles 2.
TEST_F(MacHomeLandingViewTest, TheWelcomeAndTheCardSubtitlesSpaceTheirLines)
{
    auto view = land();
    // The labels are measured at their laid-out width, which they have only after the view is
    // shown and its events are handled.
    view->show();
    QCoreApplication::processEvents();
    ASSERT_NE(view->emptyView(), nullptr);
    // Compares a label with a plain QLabel of the same font, wrapping and text at the same width.
    // The difference in height is the spacing added between lines, returned together with the
    // number of lines.
    const auto extraSpace = [](const QLabel& shown) {
        QLabel plain;
        plain.setFont(shown.font());
        plain.setWordWrap(shown.wordWrap());
        plain.setText(shown.accessibleName());
        const int width = shown.contentsRect().width();
        const int plainHeight = shown.wordWrap() ? plain.heightForWidth(width) : plain.sizeHint().height();
        // Dividing the plain height by the font's line spacing gives the line count: a height of
        // 60 at a spacing of 20 is 3 lines.
        const int lines = qRound(double(plainHeight) / QFontMetrics(shown.font()).lineSpacing());
        const int height = shown.wordWrap() ? shown.heightForWidth(width) : shown.sizeHint().height();
        return std::pair(height - plainHeight, lines);
    };
    const struct {
        const char* name;
        int spacing;
    } cases[] = {{"home-welcome-title", 4}, {"home-welcome-line", 4}, {"home-capture-subtitle", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* label = view->emptyView()->findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr);
        const auto [extra, lines] = extraSpace(*label);
        // Spacing lies between lines, so there is one gap fewer than lines: a title of 3 lines has
        // 2 gaps of 4 points and is 8 taller, give or take 1 for rounding. A single line gains
        // nothing.
        EXPECT_NEAR(extra, (lines - 1) * c.spacing, 1) << lines << " lines";
    }
    EXPECT_EQ(view->emptyView()->findChild<QLabel*>(QStringLiteral("home-welcome-title"))->accessibleName(),
              "Start\ncapturing\nyour ideas.");

    // Each card's "Start" draws in the card's tint, not in the button text of the card it sits in.
    const QList<QLabel*> starts = view->emptyView()->findChildren<QLabel*>(QStringLiteral("home-capture-start"));
    ASSERT_EQ(starts.size(), 3);
    // These follow the order of the cards, as the loop pairs label and tint by index.
    const QColor tints[] = {Palette::accent(), QColor(0xD97706), QColor(0x2D6A4F)};
    for (qsizetype i = 0; i < starts.size(); ++i) {
        QImage image(starts[i]->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background. With the default flags it would be
        // painted too, and its opaque pixels could be taken for the text.
        starts[i]->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Picks the most opaque pixel, since the smoothed edges of the letters are partly
        // transparent and carry the colour less exactly. If nothing was drawn it stays black and
        // the comparison fails.
        QRgb ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                    ink = image.pixel(x, y);
        const QColor drawn(ink);
        // Adds up the differences of the three channels; a total of 6 allows for rounding but not
        // for another colour.
        EXPECT_LE(std::abs(drawn.red() - tints[i].red()) + std::abs(drawn.green() - tints[i].green())
                      + std::abs(drawn.blue() - tints[i].blue()),
                  6)
            << "card " << i << " " << drawn.name().toStdString();
    }
}

// A card's padding is seen from its outline: 12 points on every side, none of it given up to the shadow.
TEST_F(MacHomeLandingViewTest, TheCaptureCardsPadTheirContentTwelvePointsFromTheirOutline)
{
    auto view = land();
    view->show();
    QCoreApplication::processEvents();
    ASSERT_NE(view->emptyView(), nullptr);
    const QList<DigestCardSurface*> surfaces =
        view->emptyView()->findChildren<DigestCardSurface*>(QStringLiteral("home-capture-surface"));
    ASSERT_EQ(surfaces.size(), 3);
    const struct {
        const char* side;
        // Each function measures inwards from the outline, so a correct padding is positive on all
        // four sides.
        qreal (*padding)(const QRectF& outline, const QRectF& content);
    } cases[] = {
        {"top", [](const QRectF& o, const QRectF& c) { return c.top() - o.top(); }},
        {"leading", [](const QRectF& o, const QRectF& c) { return c.left() - o.left(); }},
        {"trailing", [](const QRectF& o, const QRectF& c) { return o.right() - c.right(); }},
        {"bottom", [](const QRectF& o, const QRectF& c) { return o.bottom() - c.bottom(); }},
    };
    for (const DigestCardSurface* surface : surfaces) {
        QRect content;
        // Unites the rectangles of the direct children only. Their geometry is in the surface's
        // own coordinates, while that of deeper widgets is relative to their own parents.
        for (const QWidget* child : surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            content |= child->geometry();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.side);
            // The conversion to QRectF matters for the trailing and bottom sides: a QRect with
            // left 12 and width 100 reports right as 111, a QRectF as 112. Without it those two
            // paddings would come out one too large.
            EXPECT_DOUBLE_EQ(c.padding(surface->cardRect(), QRectF(content)), 12) << surface->parentWidget()->accessibleName().toStdString();
        }
    }
}

TEST_F(MacHomeLandingViewTest, ADigestTabListensOnlyWhenItsDateWasLeftToListenTo)
{
    // Opening with true leaves this date behind as a pending request, which a digest view takes up
    // when it comes on screen.
    openDigest(state, QStringLiteral("2024-03-05"), true);
    MacDigestDetailView other(env, QStringLiteral("2024-03-04"), QStringLiteral("T1"));
    EXPECT_EQ(other.screen(), nullptr) << "nothing is built before it comes on screen";
    other.show();
    EXPECT_FALSE(other.listen());
    // A view for another date leaves the request in place for the right one.
    EXPECT_EQ(pendingDigestListenDate(), "2024-03-05");
    MacDigestDetailView mine(env, QStringLiteral("2024-03-05"), QStringLiteral("T1"));
    mine.show();
    EXPECT_TRUE(mine.listen());
    EXPECT_NE(mine.screen(), nullptr);
    // Taking the request clears it, so it starts listening once. The pending date is not part of
    // the fixture's state, so a test that left it set could affect the next.
    EXPECT_EQ(pendingDigestListenDate(), std::nullopt);
}

// A listen link for the digest already on screen waits until that digest next comes on screen.
TEST_F(MacHomeLandingViewTest, AListenRequestForTheDigestOnScreenWaitsForItsNextAppearance)
{
    openDigest(state, QStringLiteral("2024-03-05"), false);
    MacDigestDetailView shown(env, QStringLiteral("2024-03-05"), QStringLiteral("T1"));
    shown.show();
    ASSERT_NE(shown.screen(), nullptr);
    openDigest(state, QStringLiteral("2024-03-05"), true);
    // The view compares the pending date with its own only when it appears, so a request made
    // while it is visible does not reach its model yet.
    EXPECT_FALSE(shown.screen()->model().listen());
    EXPECT_EQ(pendingDigestListenDate(), "2024-03-05");

    // Hiding and showing again makes a new appearance, at which the view takes the waiting
    // request.
    shown.hide();
    shown.show();
    EXPECT_TRUE(shown.listen());
    EXPECT_TRUE(shown.screen()->model().listen());
    EXPECT_EQ(pendingDigestListenDate(), std::nullopt);
    // Nothing is pending at this third appearance, so listening falls back to false instead of
    // staying on from the one before.
    shown.hide();
    shown.show();
    EXPECT_FALSE(shown.screen()->model().listen()) << "settled again at each appearance";
}

} // namespace
