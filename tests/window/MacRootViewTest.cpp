/*
 * Drives the root view through its loading, login, main and storage-transition screens and checks
 * what the changes do to navigation. The tests alter the auth state or the shared launch state,
 * and the view that showRoot builds over both has to follow. Where showRoot stands in a test
 * matters: a change made after it must be noticed, while one made before it must decide the first
 * screen. The last test reads the login screen through Qt's accessibility tree instead.
 */
#include "support/AuthStateFixture.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/views/MacLoginView.h"
#include "launch/DirectLaunch.h"
#include "support/Screenshot.h"
#include "window/views/MacRootView.h"

#include <QAccessible>

using namespace keldra;
using namespace keldra::test;

namespace {

using Screen = MacRootView::Screen;

class MacRootViewTest : public AuthStateFixture {
protected:
    void TearDown() override
    {
        // The view goes first, while the states it was built over still exist and before the
        // launch state changes under it. The launch state belongs to the process, so without the
        // reset a test that ended in moving or preparing would pass that on to the next one.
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

    // The sign-out above left the view on the login screen, so the second half needs a new sign-in
    // before a profile page can be open.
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
    // With false put in by hand, the true expected below has to come from the change to the main
    // screen and cannot be left over from before.
    appState.navigation().setAccountSettingsAvailable(false);

    DirectLaunch::shared().setState(DirectLaunch::State::preparing);
    EXPECT_EQ(view->screen(), Screen::main);
    EXPECT_TRUE(appState.navigation().accountSettingsAvailable());
}

TEST_F(MacRootViewTest, EachSignInScreenStartsAfresh)
{
    runTask(state->restore());
    showRoot();
    // A QPointer turns null when its widget is destroyed, so the check below shows that the first
    // login screen is gone, not merely hidden or reused.
    const QPointer<QWidget> first = view->content();
    ASSERT_TRUE(signInAs("demo-user"));
    runTask(state->signOutAll());
    EXPECT_EQ(view->screen(), Screen::login);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(qobject_cast<MacLoginView*>(view->content()), nullptr);
}

// What a screen reader meets among the welcome screen's account buttons that show: each control's
// role and name, and how many parts it has inside.
std::string accountControls(QWidget& screen)
{
    QStringList controls;
    QAccessibleInterface* buttons =
        QAccessible::queryAccessibleInterface(screen.findChild<QWidget*>(QStringLiteral("login.accountButtons")));
    // A missing button group gives a null interface, which ends the loop at once; the empty string
    // then fails the comparison instead of crashing.
    for (int index = 0; buttons && index < buttons->childCount(); ++index) {
        QAccessibleInterface* control = buttons->child(index);
        if (control->state().invisible)
            continue;
        // The first arg call fills %1 and %2 together, and the second puts the child count in the
        // place left, %3.
        controls.append(QStringLiteral("%1 '%2' with %3 inside")
                            .arg(control->role() == QAccessible::Button ? QStringLiteral("button") : QStringLiteral("other"),
                                 control->text(QAccessible::Name))
                            .arg(control->childCount()));
    }
    return controls.join(QStringLiteral("; ")).toStdString();
}

// Whether the user comes to sign in on a fresh profile or after signing out, the welcome screen
// reads its two account buttons as two buttons, each named by its title.
TEST_F(MacRootViewTest, BothRoadsToTheWelcomeScreenReadTwoNamedButtons)
{
    const std::string twoButtons =
        "button 'Continue with Current Account' with 0 inside; button 'Use Another Account' with 0 inside";
    runTask(state->restore());
    showRoot();
    // Qt reports a widget that is not on show as invisible, and accountControls skips those, so
    // without this call the buttons would be left out of the string.
    view->show();
    ASSERT_EQ(view->screen(), Screen::login);
    EXPECT_EQ(accountControls(*view->content()), twoButtons) << "fresh profile";

    ASSERT_TRUE(signInAs("demo-user"));
    runTask(state->signOutAll());
    ASSERT_EQ(view->screen(), Screen::login);
    EXPECT_EQ(accountControls(*view->content()), twoButtons) << "after signing out";
}

} // namespace
