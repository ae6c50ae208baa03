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
#include "home/views/MacDigestDetailView.h"
#include "home/views/MacHomeEmptyView.h"
#include "home/views/MacHomeLandingView.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "threads/ThreadsViewModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using ListSection = ThreadListSection;

class MacHomeLandingViewTest : public ::testing::Test {
protected:
    void SetUp() override { state.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_); }

    std::unique_ptr<MacHomeLandingView> land()
    {
        auto view = std::make_unique<MacHomeLandingView>(env);
        view->resize(900, 640);
        QCoreApplication::processEvents();
        return view;
    }
    std::optional<QString> shownItem() const { return state.activeTab() ? state.activeTab()->itemId : std::nullopt; }
    void addThread() { ThreadsViewModel::shared(state).setThreads({{.id = "t1", .title = "First", .section = ListSection::action}}); }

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

    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    state.account().setTodayDigestDate(std::nullopt);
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
    EXPECT_EQ(view->landingKey(), "|false|t1");
    APIDailyDigest digest;
    digest.localDate = QStringLiteral("2024-03-05");
    recordTodayDigest(state.account(), digest);
    EXPECT_EQ(shownItem(), "digest:2024-03-05");

    // Without an answer in time the first Thread opens after the wait; a change of that Thread
    // starts the wait over.
    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    state.account().setTodayDigestDate(std::nullopt);
    state.account().setTodayDigestChecked(false);
    view = land();
    ASSERT_TRUE(view->isWaiting());
    ThreadsViewModel::shared(state).setThreads({{.id = "t2", .title = "Second", .section = ListSection::action}});
    EXPECT_TRUE(view->isWaiting());
    EXPECT_EQ(view->landingKey(), "|false|t2");
    view->endWait();
    EXPECT_EQ(shownItem(), "t2");

    // Leaving during the wait opens nothing.
    state.showInActiveTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    view = land();
    ASSERT_TRUE(view->isWaiting());
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownItem(), std::nullopt);
}

TEST_F(MacHomeLandingViewTest, WithNothingToLeadWithTheEmptyHomeOffersCaptureAndAChat)
{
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
    empty->send();
    EXPECT_EQ(empty->composeDraft(), "   ");
    EXPECT_EQ(shownItem(), std::nullopt);
    const QString tab = *state.activeTabId();
    empty->setComposeDraft(QStringLiteral("  hello \n"));
    empty->send();
    EXPECT_EQ(empty->composeDraft(), "");
    ASSERT_TRUE(state.activeTab());
    EXPECT_EQ(state.activeTab()->id, tab);
    EXPECT_EQ(state.activeTab()->title, "New Chat");
    EXPECT_EQ(state.activeTab()->initialMessage, "hello");
    EXPECT_TRUE(state.activeTab()->itemId->startsWith(QLatin1String("new-")));

    // "Connect app" opens the settings on the email section.
    empty->findChildren<QAbstractButton*>(QStringLiteral("home-capture-card")).at(2)->click();
    EXPECT_EQ(state.navigation().settingsSection(), MacSettingsSection::email);
}

TEST_F(MacHomeLandingViewTest, ADigestTabListensOnlyWhenItsDateWasLeftToListenTo)
{
    openDigest(state, QStringLiteral("2024-03-05"), true);
    MacDigestDetailView other(env, QStringLiteral("2024-03-04"), QStringLiteral("T1"));
    EXPECT_EQ(other.screen(), nullptr) << "nothing is built before it comes on screen";
    other.show();
    EXPECT_FALSE(other.listen());
    EXPECT_EQ(pendingDigestListenDate(), "2024-03-05");
    MacDigestDetailView mine(env, QStringLiteral("2024-03-05"), QStringLiteral("T1"));
    mine.show();
    EXPECT_TRUE(mine.listen());
    EXPECT_NE(mine.screen(), nullptr);
    EXPECT_EQ(pendingDigestListenDate(), std::nullopt);
}

// A listen link for the digest already on screen: no view comes on screen again, yet it listens.
TEST_F(MacHomeLandingViewTest, AListenRequestForTheDigestOnScreenStartsIt)
{
    openDigest(state, QStringLiteral("2024-03-05"), false);
    MacDigestDetailView shown(env, QStringLiteral("2024-03-05"), QStringLiteral("T1"));
    shown.show();
    ASSERT_NE(shown.screen(), nullptr);
    EXPECT_FALSE(shown.screen()->model().listen());
    MacDigestDetailView hidden(env, QStringLiteral("2024-03-05"), QStringLiteral("T2"));
    openDigest(state, QStringLiteral("2024-03-05"), true);
    EXPECT_TRUE(shown.screen()->model().listen());
    EXPECT_EQ(pendingDigestListenDate(), std::nullopt);
    EXPECT_EQ(hidden.screen(), nullptr) << "a digest tab not on screen builds nothing";
}

} // namespace
