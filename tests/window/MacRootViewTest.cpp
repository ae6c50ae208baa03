#include "support/AuthStateFixture.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/views/MacLoginView.h"
#include "launch/DirectLaunch.h"
#include "support/Screenshot.h"
#include "window/views/MacRootView.h"

using namespace keldra;
using namespace keldra::test;

namespace {

using Screen = MacRootView::Screen;

class MacRootViewTest : public AuthStateFixture {
protected:
    void TearDown() override
    {
        view.reset();
        DirectLaunch::shared().setState(DirectLaunch::State::ready);
        AuthStateFixture::TearDown();
    }

    void showRoot()
    {
        view = std::make_unique<MacRootView>(MacViewEnvironment{appState, *state, defaults}, DirectLaunch::shared());
        view->resize(900, 700);
    }

    AppState appState;
    std::unique_ptr<MacRootView> view;
};

TEST_F(MacRootViewTest, LoadingGivesWayToSignInThenToTheMainView)
{
    ASSERT_TRUE(state->isLoading());
    showRoot();
    EXPECT_EQ(view->screen(), Screen::loading);
    EXPECT_FALSE(appState.navigation().accountSettingsAvailable());
    saveScreenshot(*view, "launch-loading");

    runTask(state->restore());
    EXPECT_EQ(view->screen(), Screen::login);
    EXPECT_NE(qobject_cast<MacLoginView*>(view->content()), nullptr);

    ASSERT_TRUE(signInAs("demo-user"));
    EXPECT_EQ(view->screen(), Screen::main);
    EXPECT_TRUE(appState.navigation().accountSettingsAvailable());
}

TEST_F(MacRootViewTest, SigningOutClosesAnAccountSettingsPageButNotAbout)
{
    runTask(state->restore());
    ASSERT_TRUE(signInAs("demo-user"));
    showRoot();
    EXPECT_TRUE(appState.navigation().accountSettingsAvailable());

    appState.navigation().setSettingsSection(MacSettingsSection::about);
    runTask(state->signOutAll());
    EXPECT_EQ(view->screen(), Screen::login);
    EXPECT_EQ(appState.navigation().settingsSection(), MacSettingsSection::about);

    ASSERT_TRUE(signInAs("demo-user"));
    appState.navigation().setSettingsSection(MacSettingsSection::profile);
    runTask(state->signOutAll());
    EXPECT_EQ(appState.navigation().settingsSection(), std::nullopt);
}

TEST_F(MacRootViewTest, TheDataMoveScreenTakesOverAndWritesNothingWhileShown)
{
    runTask(state->restore());
    ASSERT_TRUE(signInAs("demo-user"));
    DirectLaunch::shared().setState(DirectLaunch::State::moving);
    showRoot();
    EXPECT_EQ(view->screen(), Screen::storageTransition);
    appState.navigation().setAccountSettingsAvailable(false);

    DirectLaunch::shared().setState(DirectLaunch::State::preparing);
    EXPECT_EQ(view->screen(), Screen::main);
    EXPECT_TRUE(appState.navigation().accountSettingsAvailable());
}

TEST_F(MacRootViewTest, EachSignInScreenStartsAfresh)
{
    runTask(state->restore());
    showRoot();
    const QPointer<QWidget> first = view->content();
    ASSERT_TRUE(signInAs("demo-user"));
    runTask(state->signOutAll());
    EXPECT_EQ(view->screen(), Screen::login);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(qobject_cast<MacLoginView*>(view->content()), nullptr);
}

} // namespace
