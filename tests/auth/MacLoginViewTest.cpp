/*
 * Drives the sign-in screen through its named child widgets and checks what it shows and what it
 * starts. showScreen and makeView build a view over the fixture's sign-in state and the
 * navigation; clicks then start work whose end is awaited with waitUntil. The alpha switch and the
 * chosen server environment sit in process-wide defaults, so they are cleared before and after
 * each test. With browserFollows false a sign-in stays open until it is cancelled, which gives the
 * tests time to look at the busy screen.
 */
#include "support/AuthStateFixture.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/views/AccountButtonLabel.h"
#include "auth/views/MacLoginView.h"
#include "settings/views/MacSettingsOverlay.h"
#include "settings/views/MacSettingsRail.h"
#include "support/MotionOverride.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/PlainButton.h"
#include "ui/ProgressSpinner.h"

#include <QAction>
#include <QGraphicsEffect>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>

using namespace keldra;
using namespace keldra::test;

namespace {

const QString continueTitle = QStringLiteral("Continue with Current Account");
const QString alphaKey = QLatin1String(MacLoginView::alphaUpdatesKey);
const QString environmentKey = QStringLiteral("keldra_server_environment");

class MacLoginViewTest : public AuthStateFixture {
protected:
    void SetUp() override
    {
        AuthStateFixture::SetUp();
        appState.navigation().setAccountSettingsAvailable(false);
        // The switch and the environment outlive a single test, so a value left behind would
        // change which controls the next screen shows.
        setAlpha(false);
        Defaults::shared().remove(environmentKey);
    }

    void TearDown() override
    {
        // The view was built on the sign-in state and the navigation, so it goes before the base
        // class tears its part down.
        view.reset();
        Appearance::shared().setOverride(std::nullopt);
        setAlpha(false);
        Defaults::shared().remove(environmentKey);
        AuthStateFixture::TearDown();
    }

    static void setAlpha(bool on)
    {
        // Off removes the key instead of storing false, so the tests run in the same condition as
        // when nothing was ever stored.
        if (on)
            Defaults::shared().setBool(alphaKey, true);
        else
            Defaults::shared().remove(alphaKey);
    }

    // A new screen over a sign-in state built with this first name remembered (none: nothing).
    void showScreen(std::optional<QString> rememberedName = std::nullopt)
    {
        // The old view works on the old state, which is replaced below, so it has to be gone
        // first.
        view.reset();
        if (rememberedName)
            defaults.setString(QLatin1String(AuthState::firstNameKey), *rememberedName);
        else
            defaults.remove(QLatin1String(AuthState::firstNameKey));
        // The name must be in the defaults, or removed from them, before this call, because the
        // state is to find it while being built.
        state = makeState();
        makeView();
    }

    void makeView()
    {
        // Keeps the current state, unlike showScreen, so a test can sign in or change the defaults
        // first and then look at a new screen. The new view is complete before the assignment
        // destroys the previous one.
        view = std::make_unique<MacLoginView>(*state, appState.navigation());
        view->resize(900, 760);
        view->show();
    }

    template <class T = QWidget>
    T* find(const char* name) const
    {
        // A widget of that name but of another type counts as missing. The failure is recorded
        // with the name, and the test goes on with a null result.
        T* found = view->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    PlainButton* button(const char* name) const { return find<PlainButton>(name); }
    // Asks whether the widget would be seen once the view is, so a hidden parent in between counts
    // as hidden too.
    bool shown(const char* name) const { return find(name)->isVisibleTo(view.get()); }
    const AccountButtonLabel& mainFace() const
    {
        return *qobject_cast<AccountButtonLabel*>(button("login.mainButton")->content());
    }

    bool overlayOpen() const
    {
        // A closed overlay can still be waiting for its deferred deletion and would be found as a
        // child. Sending those events first removes it, after which an old pointer to it must not
        // be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view->findChild<MacSettingsOverlay*>() != nullptr;
    }

    // The menu entries that carry the check mark.
    QStringList checkedEnvironments() const
    {
        QStringList checked;
        for (const QAction* action : find<QMenu>("login.environmentMenu")->actions()) {
            // The mark is an icon on the entry, not the action's own checked state, so an entry
            // without an icon is an unmarked one.
            if (!action->icon().isNull())
                checked.append(action->text());
        }
        return checked;
    }

    // Triggers the entry without opening the menu. A label that matches no entry does nothing, and
    // the caller's next checks have to notice.
    void chooseEnvironment(const QString& label)
    {
        for (QAction* action : find<QMenu>("login.environmentMenu")->actions()) {
            if (action->text() == label)
                action->trigger();
        }
    }

    // One picture of the screen in each appearance.
    void screenshot(const QString& name)
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            saveScreenshot(*view, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        // The override holds for the whole process; clearing it keeps the last, dark picture from
        // colouring the steps that follow.
        Appearance::shared().setOverride(std::nullopt);
    }

    AppState appState;
    std::unique_ptr<MacLoginView> view;
};

// One row of the table in the test below: the remembered name and what the screen makes of it.
// freshLogin says whether the browser goes through the sign-out page, cutOff whether the drawn
// title ends in an ellipsis, and a null screenshot saves no picture.
struct RememberedCase {
    const char* name;
    std::optional<QString> firstName;
    QString title;
    bool forgetShown;
    bool freshLogin;
    bool cutOff;
    const char* screenshot;
};

// The running fade of a widget: its duration and curve; none when it stands still.
std::optional<std::pair<int, QEasingCurve>> fadeOf(const QWidget* widget)
{
    // The fade is looked for as a property animation owned by the widget's graphics effect, so a
    // widget without an effect has no fade.
    const QGraphicsEffect* effect = widget->graphicsEffect();
    const auto* animation = effect ? effect->findChild<QPropertyAnimation*>() : nullptr;
    // An animation that is still attached but has finished or not started counts as standing
    // still.
    if (!animation || animation->state() != QAbstractAnimation::Running)
        return std::nullopt;
    return std::pair{animation->duration(), animation->easingCurve()};
}

// The main button's title, the forget action and the kind of login follow the remembered name.
TEST_F(MacLoginViewTest, TheRememberedNameDecidesTheMainButton)
{
    // The blank name is the case to watch: three spaces give the general title, yet the forget
    // action is shown and the login is not a fresh one, because something is remembered.
    const RememberedCase cases[] = {
        {"nothing remembered", std::nullopt, continueTitle, false, true, false, "login-first-launch"},
        {"a first name", QStringLiteral("Ada"), QStringLiteral("Sign back in as Ada"), true, false, false,
         "login-remembered-user"},
        {"a blank first name", QStringLiteral("   "), continueTitle, true, false, false, nullptr},
        {"a long first name", QStringLiteral("Maximiliane-Josephine"),
         QStringLiteral("Sign back in as Maximiliane-Josephine"), true, false, false, "login-long-name"},
        {"a name longer than the plate holds",
         QStringLiteral("Bartholomew Maximiliane Josephine Alexandrina Wilhelmina Konstantinopolous"),
         QStringLiteral("Sign back in as Bartholomew Maximiliane Josephine Alexandrina Wilhelmina Konstantinopolous"),
         true, false, true, "login-cut-off-name"},
    };
    // Holds every sign-in at the browser step, so each case can read the opened address and then
    // cancel.
    browserFollows = false;
    for (const RememberedCase& c : cases) {
        SCOPED_TRACE(c.name);
        showScreen(c.firstName);
        EXPECT_EQ(mainFace().title(), c.title);
        EXPECT_TRUE(mainFace().isPrimary());
        // The plate keeps its size; a long title wraps, and what does not fit is cut off.
        EXPECT_EQ(mainFace().size(), QSize(260, 44));
        const QStringList lines = mainFace().displayedLines();
        EXPECT_LE(lines.size(), 2);
        // A line break can swallow the space it replaces: lines "Sign back in as" and
        // "Maximiliane-Josephine" would join without one. Spaces are therefore taken out of both
        // sides before comparing.
        const QString drawn = lines.join(QString()).remove(u' ');
        if (c.cutOff)
            EXPECT_TRUE(drawn.endsWith(u'…')) << drawn.toStdString();
        else
            EXPECT_EQ(drawn.toStdString(), QString(c.title).remove(u' ').toStdString());
        EXPECT_EQ(button("login.anotherAccountButton")->size(), QSize(260, 44));
        EXPECT_EQ(shown("login.forgetButton"), c.forgetShown);
        EXPECT_FALSE(shown("login.error"));
        EXPECT_FALSE(shown("login.developerOptions"));
        if (c.screenshot)
            screenshot(QLatin1String(c.screenshot));

        // A fresh login sends the browser through the web sign-out page first.
        opened.clear();
        button("login.mainButton")->click();
        ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
        // Compares two booleans, so a remembered user who is sent through the sign-out page fails
        // as well as a fresh login that is not.
        EXPECT_EQ(opened.front().path() == u"/mobile/sign-out", c.freshLogin) << opened.front().path().toStdString();
        button("login.cancelButton")->click();
        // The sign-in must have ended before the next case destroys the view and the state it runs
        // on.
        ASSERT_TRUE(waitUntil([&] { return !view->isSigningIn(); }));
    }
}

TEST_F(MacLoginViewTest, ASignInStartedHereLocksTheScreenUntilCancelled)
{
    showScreen(QStringLiteral("Ada"));
    browserFollows = false;
    EXPECT_FALSE(shown("login.cancelButton"));

    button("login.anotherAccountButton")->click();
    // The click sets the busy state before it returns, so this needs no waiting, while the browser
    // page further down is waited for.
    ASSERT_TRUE(view->isSigningIn());
    EXPECT_TRUE(mainFace().isBusy());
    EXPECT_TRUE(mainFace().findChild<ProgressSpinner*>());
    for (const char* name : {"login.mainButton", "login.anotherAccountButton", "login.forgetButton"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_TRUE(shown("login.cancelButton"));
    EXPECT_TRUE(button("login.cancelButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    screenshot(QStringLiteral("login-signing-in"));

    // Neither a second sign-in nor a forget starts while this one runs.
    runTask(view->signIn(false));
    runTask(view->forgetAccount());
    EXPECT_FALSE(view->isForgettingAccount());
    EXPECT_EQ(state->rememberedFirstName(), QStringLiteral("Ada"));
    // One opened page in total shows that the refused sign-in never got as far as the browser.
    EXPECT_EQ(opened.size(), 1u);

    button("login.cancelButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->isSigningIn(); }));
    EXPECT_FALSE(mainFace().isBusy());
    // Cancelling is the user's own choice and leaves no error message behind.
    EXPECT_FALSE(shown("login.error"));
    EXPECT_FALSE(shown("login.cancelButton"));
    EXPECT_TRUE(button("login.mainButton")->isEnabled());
    EXPECT_FALSE(state->isAuthenticated());
}

TEST_F(MacLoginViewTest, AFailedSignInShowsItsErrorUntilTheNextAttempt)
{
    showScreen();
    // The reply has status 200 but carries a refresh token and no access token, so the exchange
    // fails on its content and not on its status. The fault is used up by this attempt, and the
    // second one below gets the server's ordinary reply.
    server->failNext("POST", "/auth/oauth2/token", devserver::Fault{.status = 200, .body = R"({"refresh_token":"r"})"});
    button("login.mainButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->isSigningIn(); }));
    ASSERT_TRUE(shown("login.error"));
    EXPECT_EQ(find<QLabel>("login.error")->text(), QLatin1String(AuthState::noAccountMessage));
    // Plain text keeps characters such as angle brackets in a message from being rendered as
    // markup.
    EXPECT_EQ(find<QLabel>("login.error")->textFormat(), Qt::PlainText);
    screenshot(QStringLiteral("login-error"));

    button("login.mainButton")->click();
    // Checked right after the click, before the new attempt has any outcome: starting it is what
    // clears the old error.
    EXPECT_FALSE(shown("login.error"));
    ASSERT_TRUE(waitUntil([&] { return !view->isSigningIn(); }));
    EXPECT_TRUE(state->isAuthenticated());
}

TEST_F(MacLoginViewTest, ForgettingTheOnlyAccountLeavesNothingRemembered)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    // Ending the session after a real sign-in leaves the user signed out with the account still
    // remembered. makeView has to follow, since showScreen would remove the stored name and build
    // another state.
    runTask(state->handleSessionExpired());
    ASSERT_FALSE(state->isAuthenticated());
    makeView();
    ASSERT_TRUE(shown("login.forgetButton"));
    ASSERT_NE(mainFace().title(), continueTitle);

    button("login.forgetButton")->click();
    // Forgetting locks the buttons like a sign-in does, but it shows no spinner and offers no
    // cancel.
    ASSERT_TRUE(view->isForgettingAccount());
    EXPECT_FALSE(mainFace().isBusy());
    EXPECT_FALSE(button("login.mainButton")->isEnabled());
    EXPECT_FALSE(shown("login.cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return !view->isForgettingAccount(); }));
    EXPECT_FALSE(shown("login.forgetButton"));
    EXPECT_EQ(mainFace().title(), continueTitle);
    EXPECT_TRUE(button("login.mainButton")->isEnabled());
}

TEST_F(MacLoginViewTest, DeveloperOptionsFollowTheAlphaSwitch)
{
    showScreen();
    EXPECT_FALSE(shown("login.developerOptions"));

    setAlpha(true);
    // The view built before the switch was set is replaced here; further down, closing the
    // settings makes an existing view read the switch again.
    makeView();
    ASSERT_TRUE(shown("login.developerOptions"));
    EXPECT_FALSE(shown("login.environmentButton"));

    // The menu unfolds and folds away in an ease-in-out of 0.2 s; with less motion, at once.
    MotionOverride motion(false);
    auto* menuButton = button("login.environmentButton");
    button("login.developerOptionsToggle")->click();
    EXPECT_TRUE(shown("login.environmentButton"));
    EXPECT_EQ(fadeOf(menuButton), std::pair(200, Easing::easeInOut()));
    // The effect is taken off the widget when the fade ends, so its absence marks the end.
    ASSERT_TRUE(waitUntil([&] { return !menuButton->graphicsEffect(); })) << "faded in";
    button("login.developerOptionsToggle")->click();
    EXPECT_EQ(fadeOf(menuButton), std::pair(200, Easing::easeInOut()));
    EXPECT_TRUE(shown("login.environmentButton")) << "seen while it fades";
    ASSERT_TRUE(waitUntil([&] { return !shown("login.environmentButton"); }));
    motion.set(true);
    button("login.developerOptionsToggle")->click();
    EXPECT_FALSE(fadeOf(menuButton));
    ASSERT_TRUE(shown("login.environmentButton"));
    EXPECT_EQ(find<QLabel>("login.environmentLabel")->text(), "production");
    EXPECT_EQ(find<QMenu>("login.environmentMenu")->actions().size(), 4);
    EXPECT_EQ(find<QMenu>("login.environmentMenu")->actions().front()->text(), "localhost:3000");
    EXPECT_EQ(checkedEnvironments(), QStringList{"production"});

    // The checked entry is stored again; nothing else moves.
    chooseEnvironment("production");
    // SetUp removed the key, so a stored value proves that the choice was written although it
    // equals the default already in use.
    EXPECT_EQ(Defaults::shared().string(environmentKey),
              server_environment::rawValue(ServerEnvironment::production));
    EXPECT_EQ(view->selectedEnvironment(), ServerEnvironment::production);
    EXPECT_TRUE(view->showDevSettings());
    EXPECT_EQ(checkedEnvironments(), QStringList{"production"});

    chooseEnvironment("web-dev");
    EXPECT_EQ(server_environment::current(), ServerEnvironment::webDev);
    EXPECT_EQ(find<QLabel>("login.environmentLabel")->text(), "web-dev");
    EXPECT_EQ(checkedEnvironments(), QStringList{"web-dev"});
    screenshot(QStringLiteral("login-developer-options"));

    // Changes made while the settings are open show when they close.
    button("login.settingsButton")->click();
    // Writes the defaults behind the view's back; clearing the settings section on the next line
    // is what makes the screen look again.
    setAlpha(false);
    appState.navigation().setSettingsSection(std::nullopt);
    EXPECT_FALSE(shown("login.developerOptions"));

    button("login.settingsButton")->click();
    setAlpha(true);
    Defaults::shared().setString(environmentKey, server_environment::rawValue(ServerEnvironment::alpha));
    // Read again on closing (alpha was off then), not on opening.
    EXPECT_EQ(find<QLabel>("login.environmentLabel")->text(), "production");
    appState.navigation().setSettingsSection(std::nullopt);
    EXPECT_TRUE(shown("login.developerOptions"));
    // The menu was left unfolded before alpha went off, and it comes back unfolded without another
    // click on the toggle.
    EXPECT_TRUE(shown("login.environmentButton"));
    EXPECT_EQ(find<QLabel>("login.environmentLabel")->text(), "alpha");
}

TEST_F(MacLoginViewTest, SettingsOpenOverTheWholeScreenAndCloseOnEscape)
{
    showScreen();
    EXPECT_FALSE(overlayOpen());
    // It comes and goes with a fade.
    MotionOverride motion(false);
    button("login.settingsButton")->click();
    EXPECT_EQ(appState.navigation().settingsSection(), MacSettingsSection::updates);
    ASSERT_TRUE(overlayOpen());
    auto* overlay = view->findChild<MacSettingsOverlay*>();
    // Has to be asked straight after the click, while the fade is still running.
    EXPECT_TRUE(fadeOf(overlay));
    ASSERT_TRUE(waitUntil([&] { return !overlay->graphicsEffect(); })) << "faded in";
    EXPECT_FALSE(overlay->besideSidebar());
    EXPECT_EQ(overlay->geometry(), view->rect());
    EXPECT_EQ(overlay->panel()->rail()->sections(),
              (std::vector{MacSettingsSection::updates, MacSettingsSection::about}));
    screenshot(QStringLiteral("login-settings-open"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the rail, deep inside the overlay. Qt hands an ignored key press on to the parent
    // widgets, so the key works from there without the overlay holding the focus itself.
    QCoreApplication::sendEvent(overlay->panel()->rail(), &escape);
    // The navigation forgets the section at once, while the widget lives on until its fade has
    // ended; the two must not be taken for the same moment.
    EXPECT_EQ(appState.navigation().settingsSection(), std::nullopt);
    EXPECT_TRUE(fadeOf(overlay)) << "fading out";
    EXPECT_TRUE(waitUntil([&] { return !overlayOpen(); }));
}

} // namespace
