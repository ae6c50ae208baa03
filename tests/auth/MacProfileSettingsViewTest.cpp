/*
 * Exercises the profile page of the settings: account rows, the add control, the tool's sign-in
 * status, switching and deletion. showPage builds the page over the fixture's sign-in state; the
 * tests mostly act through its child widgets and alerts, wait for results with waitUntil, and use
 * settle where nothing should happen. The page also follows process-wide objects such as
 * CLISignIns, LocalWork and SandcellService, so setup and teardown reset what the tests change
 * there. A lease begun in a test belongs in leases, or it would block switching in later tests.
 */
#include "support/ActiveDesign.h"
#include "support/AuthStateFixture.h"

#include "app/AppDependencies.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/LocalWork.h"
#include "auth/views/AccountAvatar.h"
#include "auth/views/AddAccountControl.h"
#include "auth/views/CardButton.h"
#include "auth/views/MacProfileSettingsView.h"
#include "auth/views/ProfileAccountRow.h"
#include "auth/views/ServerBadge.h"
#include "codebase/CLISignIns.h"
#include "codebase/ManagedCodebaseService.h"
#include "notebooks/SandcellService.h"
#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsViewModel.h"
#include "support/FakeCLITool.h"
#include "support/MotionOverride.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/DisabledFocus.h"
#include "ui/Easing.h"
#include "ui/Motion.h"
#include "ui/Unfold.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

using namespace keldra;
using namespace keldra::test;

namespace {

// Reads the widget's own hidden flag, so it also works for a row that was never put on screen, and
// it does not notice a hidden parent. A null widget counts as not shown, which lets callers pass a
// failed lookup straight in.
bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

class MacProfileSettingsViewTest : public AuthStateFixture {
protected:
    void SetUp() override
    {
        AuthStateFixture::SetUp();
        // Without a tool the rows offer no tool sign-in; tests that want one turn this on
        // themselves.
        tool->available = false;
        CLISignIns& signIns = CLISignIns::shared();
        // The shared object outlives the test, so it is given this test's own tool in place of the
        // one from the test before.
        signIns.setCLI(tool);
        // Comes before the fields are cleared, since a task left running could write to them
        // again.
        signIns.cancelTask();
        signIns.setAccounts(std::nullopt);
        signIns.setSigningIn(std::nullopt);
        signIns.setMessage(std::nullopt);
        // With alpha off the add control is a plain button; with it on, it opens a menu of
        // environments.
        Defaults::shared().setBool(QStringLiteral("keldra_update_alpha"), false);
        // Starts with the settings open on this page, so that an empty section later can be read
        // as the page having closed them.
        appState.navigation().openSettings(MacSettingsSection::profile);
    }

    void TearDown() override
    {
        // The page goes first, so that it does not react to the resets of the shared objects
        // below.
        page.reset();
        for (const auto& lease : leases)
            LocalWork::shared().end(lease);
        test::setActiveDesign(false);
        SandcellService::shared().setStarting({});
        Appearance::shared().setOverride(std::nullopt);
        AuthStateFixture::TearDown();
    }

    // Replaces the page with a new one over the current accounts. Without dependencies the page
    // gets a null API client, and a confirmed deletion then sends no request.
    void showPage(bool withDependencies = false)
    {
        if (withDependencies) {
            deps = std::make_unique<AppDependencies>(store, oauth, []() -> QCoro::Task<void> { co_return; });
        }
        // deps stays once it is built, so a later call without the flag still passes its client
        // on.
        page = std::make_unique<MacProfileSettingsView>(appState.navigation(), *state,
                                                        deps ? deps->apiClient() : nullptr);
        page->resize(560, 640);
        page->show();
    }

    // Matches by account key and skips hidden rows, so a row that is no longer displayed counts as
    // absent. The result is null when no row fits.
    ProfileAccountRow* row(const Account& account) const
    {
        for (ProfileAccountRow* candidate : page->findChildren<ProfileAccountRow*>()) {
            if (shown(candidate) && candidate->state().account.key == account.key)
                return candidate;
        }
        return nullptr;
    }

    template <class Widget = QWidget>
    Widget* inRow(const Account& account, const char* name) const
    {
        // The account must have a visible row, as the row is used without a check. A missing
        // child, on the other hand, comes back as null.
        return row(account)->findChild<Widget*>(QLatin1String(name));
    }

    // Searches the whole page. Names that occur once per row, such as the sign-out button's, need
    // inRow to reach a particular account.
    template <class Widget = QWidget>
    Widget* control(const char* name) const
    {
        return page->findChild<Widget*>(QLatin1String(name));
    }

    // The open alert of that name; closed ones linger until they are deleted.
    QMessageBox* alert(const char* name) const
    {
        for (QMessageBox* box : page->findChildren<QMessageBox*>(QLatin1String(name))) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Clicks the button and runs what the alert then queues for the page, and nothing else.
    static void choose(QMessageBox* box, const QString& title)
    {
        // A failed assertion leaves this helper but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(box);
        // Read before the click, because the click closes the box and the box is not touched again
        // afterwards.
        QObject* page = box->parent();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title) {
                button->click();
                // Network replies are not handled here, so the caller can still see the state
                // right after the choice. The deletion test depends on this when it checks
                // isDeletingAccount before the server's answer is in.
                QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }

    // Hands press and release straight to the widget without a hit test, so they arrive even if it
    // is covered or scrolled out of view.
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        const QPointF centre = QRectF(widget->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &event);
        }
    }

    // The condition is never true, so this runs the event loop for the full 50 ms. It stands
    // before checks that something did not happen, which would otherwise pass simply by looking
    // too early.
    void settle() { waitUntil([] { return false; }, std::chrono::milliseconds(50)); }

    // Shared with CLISignIns, so a change a test makes to it is what the shared object sees.
    std::shared_ptr<FakeCLITool> tool = std::make_shared<FakeCLITool>();
    AppState appState;
    std::unique_ptr<AppDependencies> deps;
    // Declared after appState and deps, which it works with, and therefore destroyed before them.
    std::unique_ptr<MacProfileSettingsView> page;
    std::vector<std::shared_ptr<LocalWork::Lease>> leases;
};

TEST_F(MacProfileSettingsViewTest, SigningOutOneOfTwoKeepsTheSettingsOpenAndTheLastClosesThem)
{
    // twoAccounts leaves the second account in front, so first is the inactive one throughout
    // these tests.
    const auto [first, second] = twoAccounts();
    showPage();
    control<QPushButton>("settings-accounts-edit")->click();
    inRow<QPushButton>(first, "settings-accounts-sign-out")->click();
    QMessageBox* box = alert("settings-accounts-sign-out-alert");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Sign out of " + first.displayName() + "?");
    EXPECT_EQ(box->informativeText(), "Its data on this computer is removed. Your other accounts stay signed in.");
    choose(box, QStringLiteral("Sign Out"));
    ASSERT_TRUE(waitUntil([&] { return state->accountList().accounts.size() == 1; }));
    EXPECT_EQ(state->accountList().accounts.front().key, second.key);
    // Gives a wrongly triggered closing of the settings time to show before the section is
    // checked.
    settle();
    EXPECT_EQ(appState.navigation().settingsSection(), MacSettingsSection::profile);
    EXPECT_TRUE(page->isEditing()) << "a single sign-out stays in edit mode";
    EXPECT_FALSE(row(first));
    EXPECT_TRUE(row(second));

    inRow<QPushButton>(second, "settings-accounts-sign-out")->click();
    // Cancelling must leave the account in place, so the list is counted again after a pause.
    choose(alert("settings-accounts-sign-out-alert"), QStringLiteral("Cancel"));
    settle();
    EXPECT_EQ(state->accountList().accounts.size(), 1u);

    inRow<QPushButton>(second, "settings-accounts-sign-out")->click();
    choose(alert("settings-accounts-sign-out-alert"), QStringLiteral("Sign Out"));
    // With the last account gone the page has nothing to show, and the settings close; with one
    // left, they stayed open above.
    ASSERT_TRUE(waitUntil([&] { return !appState.navigation().settingsSection(); }));
    EXPECT_TRUE(state->accountList().accounts.empty());
}

TEST_F(MacProfileSettingsViewTest, SigningOutAllLeavesEditModeAndClosesTheSettings)
{
    twoAccounts();
    showPage();
    control<QPushButton>("settings-accounts-edit")->click();
    // In edit mode the sign-out-all button stands where the add control was.
    EXPECT_FALSE(shown(control("settings-accounts-add")));
    control<QAbstractButton>("settings-accounts-sign-out-all")->click();
    QMessageBox* box = alert("settings-accounts-sign-out-all-alert");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Sign out of all accounts?");
    EXPECT_EQ(box->informativeText(), "Their data on this computer is removed.");
    choose(box, QStringLiteral("Sign Out All Accounts"));
    ASSERT_TRUE(waitUntil([&] { return !appState.navigation().settingsSection(); }));
    EXPECT_TRUE(state->accountList().accounts.empty());
    // Signing out of everything ends edit mode, in contrast to signing out of a single account.
    EXPECT_FALSE(page->isEditing());
}

TEST_F(MacProfileSettingsViewTest, RowsShowTheirAccountAsItStands)
{
    struct Case {
        const char* name;
        std::optional<QString> accountName;
        std::optional<QString> email;
        QString server;
        bool needsSignIn;
        bool showsEmail;
        std::optional<QString> badge;
    };
    const QString production = server_environment::rawValue(ServerEnvironment::production);
    // Two rules are mixed here. An e-mail that already serves as the name is not repeated on a
    // line of its own, and production carries no badge while the other servers do.
    const Case cases[] = {
        {"no e-mail", "Ada", std::nullopt, production, false, false, std::nullopt},
        {"e-mail as name", std::nullopt, "ada@example.test", production, false, false, std::nullopt},
        {"e-mail", "Ada", "ada@example.test", server_environment::rawValue(ServerEnvironment::alpha), false, true,
         "alpha"},
        {"needs sign-in", "Ada", "ada@example.test", server_environment::rawValue(ServerEnvironment::localhost), true,
         true, "localhost:3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account account(c.server, QStringLiteral("u1"), QStringLiteral("k"));
        account.name = c.accountName;
        account.email = c.email;
        account.needsSignIn = c.needsSignIn;
        // Makes sure the table agrees with the account's own label, so that a failure further down
        // points at the row.
        ASSERT_EQ(account.serverLabel(), c.badge) << "the account labels its server";
        // Stands alone without a page and is never shown; the checks read the children's hidden
        // flags.
        ProfileAccountRow row;
        row.setState({.account = account});
        EXPECT_EQ(shown(row.findChild<QLabel*>("settings-accounts-email")), c.showsEmail);
        const auto* badge = row.findChild<ServerBadge*>("settings-accounts-server-badge");
        EXPECT_EQ(shown(badge), c.badge.has_value());
        if (c.badge) {
            EXPECT_EQ(badge->text(), *c.badge);
        }
        EXPECT_EQ(shown(row.findChild<QLabel*>("settings-accounts-sign-in-again")), c.needsSignIn);
    }
}

// Each row reads as one button that keeps its own controls inside it, selected while in front.
TEST_F(MacProfileSettingsViewTest, ARowReadsAsAButtonSelectedWhileInFront)
{
    Account account(server_environment::rawValue(ServerEnvironment::production), QStringLiteral("u1"),
                    QStringLiteral("k"));
    account.name = QStringLiteral("Ada");
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active);
        ProfileAccountRow row;
        // Edit mode is on so that the row contains its sign-out button, which must stay reachable
        // as a child of the row.
        row.setState({.account = account, .isActive = active, .isEditing = true});
        // Needed for the loop below, which leaves out invisible children; in a row that is not on
        // screen it would find none.
        row.show();
        // Qt keeps and owns this interface, so it is not deleted here.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->role(), QAccessible::Button);
        EXPECT_EQ(element->text(QAccessible::Name), "Ada");
        EXPECT_EQ(element->state().selected, active);
        QStringList inside;
        for (int i = 0; i < element->childCount(); ++i) {
            // Hidden controls are still listed as children and are told apart by their state.
            if (!element->child(i)->state().invisible)
                inside << element->child(i)->text(QAccessible::Name);
        }
        EXPECT_TRUE(inside.contains("Sign out of Ada")) << inside.join(", ").toStdString();
        EXPECT_EQ(inside.contains("Active"), active);

        int pressed = 0;
        QObject::connect(&row, &ProfileAccountRow::selected, [&] { ++pressed; });
        // The press made through accessibility has to arrive as the same signal a click gives, and
        // just once. The row reports it in edit mode too; ignoring it there is up to the page.
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pressed, 1);
    }
}

TEST_F(MacProfileSettingsViewTest, ToolSignInControlsFollowWhatTheToolIsSignedInTo)
{
    const auto [first, second] = twoAccounts();
    showPage();
    CLISignIns& signIns = CLISignIns::shared();
    // Looks the row up again at each call, so the answer does not hang on a row pointer from
    // before a change.
    const auto offered = [&](const Account& account) { return shown(inRow(account, "settings-cli-sign-in")); };
    const auto running = [&](const Account& account) { return shown(inRow(account, "settings-cli-sign-in-progress")); };

    EXPECT_FALSE(offered(first) || offered(second)) << "nothing while the tool's accounts are unknown";
    // An empty set means the tool's accounts are known and there are none, which is different from
    // the unset value before it, where nothing is known yet.
    signIns.setAccounts(std::set<QString>{});
    EXPECT_FALSE(offered(first) || offered(second)) << "nothing where no tool is found, whatever it listed before";
    tool->available = true;
    // Setting available is a plain assignment that notifies no one, so this call after it is what
    // makes the page look again.
    signIns.setAccounts(std::set<QString>{second.key});
    EXPECT_TRUE(offered(first));
    EXPECT_FALSE(offered(second));

    // While the sign-in runs, the row shows progress in place of the offer, so the two are never
    // seen together.
    signIns.setSigningIn(first.key);
    signIns.setMessage(QStringLiteral("Working"));
    EXPECT_TRUE(running(first));
    EXPECT_FALSE(offered(first));
    EXPECT_EQ(control<QLabel>("settings-cli-message")->text(), "Working");
    EXPECT_TRUE(shown(control("settings-cli-sign-in-cancel")));
    control<QPushButton>("settings-cli-sign-in-cancel")->click();
    EXPECT_FALSE(signIns.signingIn());
    EXPECT_FALSE(signIns.message());
    // The label's parent is the whole status row, which goes away together with its message.
    EXPECT_FALSE(shown(control("settings-cli-message")->parentWidget()));

    signIns.setMessage(QStringLiteral("Done, with a problem"));
    // A message keeps the status row up after the sign-in is over, but Cancel belongs to a running
    // one.
    EXPECT_TRUE(shown(control("settings-cli-message")->parentWidget()));
    EXPECT_FALSE(shown(control("settings-cli-sign-in-cancel"))) << "Cancel only while a sign-in runs";

    runTask(state->markNeedsSignIn(first.key));
    EXPECT_FALSE(offered(first) || running(first)) << "an account that needs sign-in offers no tool sign-in";
    EXPECT_EQ(row(first)->opacity(), 1.0);
    EXPECT_EQ(row(first)->findChild<AccountAvatar*>()->opacity(), 0.5) << "only its avatar is dimmed";
}

TEST_F(MacProfileSettingsViewTest, TheAddControlIsAButtonOrAMenuOfEnvironments)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    // Set before the page is built, so that the control starts out with its menu.
    Defaults::shared().setBool(QStringLiteral("keldra_update_alpha"), true);
    showPage();
    auto* add = control<AddAccountControl>("settings-accounts-add");
    QStringList titles;
    for (QAction* item : add->environmentMenu()->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{"localhost:3000", "web-dev", "alpha", "production"}));
    std::vector<std::optional<ServerEnvironment>> requested;
    QObject::connect(add, &AddAccountControl::addRequested,
                     [&](std::optional<ServerEnvironment> environment) { requested.push_back(environment); });
    // Only the choice is checked here: a sign-in against that server would leave this machine.
    QObject::disconnect(add, &AddAccountControl::addRequested, page.get(), nullptr);
    // Index 1 is web-dev in the list checked above.
    add->environmentMenu()->actions().at(1)->trigger();
    add->environmentMenu()->close();

    Defaults::shared().setBool(QStringLiteral("keldra_update_alpha"), false);
    // The page is not in edit mode; after this call the control acts on the changed switch, and
    // the click requests an account without naming an environment.
    page->setEditing(false);
    add->click();
    EXPECT_EQ(requested, (std::vector<std::optional<ServerEnvironment>>{ServerEnvironment::webDev, std::nullopt}));
}

TEST_F(MacProfileSettingsViewTest, AddingSignsInOnceAndThenSignsTheToolIn)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    tool->available = true;
    showPage();
    auto* add = control<AddAccountControl>("settings-accounts-add");
    // Stops the sign-in at the browser, so that the busy state can be looked at.
    browserFollows = false;
    opened.clear();
    add->click();
    EXPECT_TRUE(page->isAdding());
    EXPECT_TRUE(add->isAdding());
    EXPECT_FALSE(add->isEnabled());
    // The button is disabled by now, so the page's method is called directly to reach its own
    // guard against a second add.
    page->addAccount(std::nullopt);
    EXPECT_EQ(opened.size(), 1u) << "a second add while one runs does nothing";
    state->oauthService().cancelSignIn();
    ASSERT_TRUE(waitUntil([&] { return !page->isAdding(); }));
    EXPECT_TRUE(tool->signIns.empty()) << "no tool sign-in after a failed add";

    browserFollows = true;
    // Makes the next sign-in come back as the second user, so that the list grows to two accounts.
    loginHint = QLatin1String(secondUser);
    add->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isAdding(); }));
    ASSERT_EQ(state->accountList().accounts.size(), 2u);
    // A copy, so that it stays valid whatever happens to the list. The account just added is the
    // one in front.
    const Account added = *state->accountList().activeAccount();
    EXPECT_EQ(added.userId, secondUser);
    // Comparing the whole list shows that the tool was signed in once, and to the new account
    // rather than the old one.
    EXPECT_EQ(tool->signIns, std::vector<QString>{added.key});
    EXPECT_TRUE(add->isEnabled());
}

// The add control goes busy under the click; the focus it held stays on the page rather than
// passing down it to "Delete Account", and the page stays where it was.
TEST_F(MacProfileSettingsViewTest, StartingAnAddLeavesThePageAndTheKeysWhereTheyWere)
{
    disabled_focus::install(); // as the program does at start
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    showPage();
    // Lower than the usual page, so that the deletion card lies below the visible part and
    // scrolling to it would be noticed.
    page->resize(560, 300);
    // The focus widget is asked for below, and Qt has one only while a window is active.
    QApplication::setActiveWindow(page.get());
    QCoreApplication::processEvents();
    auto* scroll = control<QScrollArea>("settings.page.scroll");
    auto* add = control<AddAccountControl>("settings-accounts-add");
    auto* remove = control<CardButton>("settings-accounts-delete");
    const QRect removeInView(remove->mapTo(scroll->viewport(), QPoint()), remove->size());
    ASSERT_FALSE(scroll->viewport()->rect().intersects(removeInView)) << "the deletion card starts out of view";
    browserFollows = false;

    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(page->isAdding());
    EXPECT_FALSE(add->isEnabled());
    // Focus that moves to a widget out of view usually scrolls its area there as well, so an
    // unmoved bar and an unfocused delete button belong to the same promise.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(remove->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), scroll);

    // Space presses a focused button, so with the focus passed on to the deletion card this key
    // would open its alert.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(alert("settings-accounts-delete-alert")) << "a Space meant for the add opens nothing";
    state->oauthService().cancelSignIn();
    ASSERT_TRUE(waitUntil([&] { return !page->isAdding(); }));
}

// The tool's status row: "Cancel" follows the message's words; a message too long for the row
// wraps beside it.
TEST_F(MacProfileSettingsViewTest, TheToolStatusRowKeepsCancelBesideTheMessage)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    showPage();
    CLISignIns& signIns = CLISignIns::shared();
    // Cancel is shown only while a sign-in runs, so one is set before the row is measured.
    signIns.setSigningIn(state->accountList().activeKey);
    const struct {
        const char* name;
        QString message;
        bool wraps;
    } cases[] = {
        {"short", QStringLiteral("Finish in your browser."), false},
        {"long", QStringLiteral("Finish signing the command line tool in to this account in your browser, then come "
                                "back here: the packets it pushes from then on go to this account."),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIns.setMessage(c.message);
        // Handling one layout request can post another, for example to the parent, so several
        // rounds are run before positions are read.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto* message = control<QLabel>("settings-cli-message");
        const QWidget* cancel = control("settings-cli-sign-in-cancel");
        const QWidget* row = message->parentWidget();
        ASSERT_TRUE(shown(cancel));
        // right() is the last pixel inside the label, so one more is the first pixel after it, and
        // 8 is the gap. A label at x 0 with width 200 ends at 199, which puts Cancel at 208.
        EXPECT_EQ(cancel->x(), message->geometry().right() + 1 + 8);
        EXPECT_LE(cancel->geometry().right(), row->width() - 1);
        // More than one and a half line heights counts as wrapped. With a line of 16 pixels the
        // limit is 24: one line stays below it, two lines with 32 go over.
        EXPECT_EQ(message->height() > message->fontMetrics().height() * 3 / 2, c.wraps);
        if (!c.wraps) {
            EXPECT_LT(cancel->geometry().right(), row->width() - 100) << "the rest of the row stays empty";
        }
    }
}

TEST_F(MacProfileSettingsViewTest, BlockedSwitchingDimsOtherRowsAndNamesTheFirstBlocker)
{
    const auto [first, second] = twoAccounts();
    showPage();
    // Gives an empty string for a hidden label, so that no reason and a wrong reason can be
    // compared in the same way.
    const auto reason = [&] {
        auto* label = control<QLabel>("settings-accounts-block-reason");
        return shown(label) ? label->text() : QString();
    };
    EXPECT_EQ(reason(), QString());
    EXPECT_EQ(row(first)->opacity(), 1.0);

    // The blockers are piled up, none being removed, so each new text shows what takes precedence:
    // local work comes before the codebase investigation, and that before the notebook.
    SandcellService::shared().setStarting({QStringLiteral("nb")});
    EXPECT_EQ(reason(), "Switching accounts waits for Python running a notebook on this computer. Stop it from the notebook "
                        "to switch now.");
    test::setActiveDesign(true);
    EXPECT_EQ(reason(), "Switching accounts waits for the codebase investigation running on this computer.");
    leases.push_back(LocalWork::shared().begin(LocalWork::Kind::recording));
    // Taken from the register itself, so the page must pass its words on unchanged.
    EXPECT_EQ(reason(), *LocalWork::shared().blockingReason());

    EXPECT_EQ(row(first)->opacity(), 0.5);
    EXPECT_EQ(row(second)->opacity(), 1.0) << "the active row stays";
    EXPECT_FALSE(control("settings-accounts-add")->isEnabled());
    // Goes to the dimmed row itself, to show that a blocked switch is refused and not just drawn
    // as unavailable.
    click(row(first));
    settle();
    EXPECT_EQ(state->accountList().activeKey, second.key);
    // Dimming says that a row cannot be switched to, and in edit mode rows are not for switching
    // at all.
    page->setEditing(true);
    EXPECT_EQ(row(first)->opacity(), 1.0) << "edit mode never dims";
}

TEST_F(MacProfileSettingsViewTest, EditModeIgnoresRowClicksAndAClickOtherwiseSwitches)
{
    const auto [first, second] = twoAccounts();
    showPage();
    EXPECT_EQ(row(first)->toolTip(), "Switch to " + first.displayName());
    EXPECT_EQ(row(second)->toolTip(), "The account in front");
    EXPECT_TRUE(shown(inRow(second, "settings-accounts-active")));

    auto* edit = control<QPushButton>("settings-accounts-edit");
    edit->click();
    EXPECT_EQ(edit->text(), "Done");
    // first comes from a structured binding, which not every compiler lets a lambda capture
    // through a plain [&]; naming it in the capture makes an ordinary reference of it.
    EXPECT_TRUE(waitUntil([&, &first = first] {
        return shown(inRow(first, "settings-accounts-sign-out")) && shown(control("settings-accounts-sign-out-all"));
    }));
    EXPECT_EQ(row(first)->toolTip(), "Switch to " + first.displayName());
    click(row(first));
    settle();
    // The tooltip still speaks of switching in edit mode, but the click has no effect.
    EXPECT_EQ(state->accountList().activeKey, second.key);

    edit->click();
    EXPECT_EQ(edit->text(), "Edit");
    EXPECT_FALSE(shown(inRow(first, "settings-accounts-sign-out")));
    click(row(first));
    // The switch goes on after the click has returned, so the new active account is waited for.
    ASSERT_TRUE(waitUntil([&, &first = first] { return state->accountList().activeKey == first.key; }));
    EXPECT_EQ(row(first)->toolTip(), "The account in front");
    EXPECT_TRUE(shown(inRow(first, "settings-accounts-active")));
}

// "Edit" and "Done" move what edit mode changes, ease-in-out over the standard duration: the minus
// buttons unfold, a dimmed row brightens, the sign-out-all button takes the add control's place.
// With less motion it all comes at once.
TEST_F(MacProfileSettingsViewTest, EditAndDoneMoveTheRowsAndTheControlUnderTheList)
{
    // False here means that animations run; the end of the test turns less motion on.
    test::MotionOverride motionSetting(false);
    const auto [first, second] = twoAccounts();
    showPage();
    // Switching must wait, so the inactive row is dimmed outside edit mode.
    leases.push_back(LocalWork::shared().begin(LocalWork::Kind::recording));
    ASSERT_EQ(row(first)->opacity(), 0.5);
    auto* edit = control<QPushButton>("settings-accounts-edit");
    QWidget* signOut = inRow(first, "settings-accounts-sign-out");
    QWidget* signOutAll = control("settings-accounts-sign-out-all");
    QWidget* add = control("settings-accounts-add");
    // Animations are found as children of the widget they move, named after their key, so "unfold"
    // is looked up as "motion:unfold". The result is null when none is there.
    const auto run = [](QObject* owner, const char* key) {
        return owner->findChild<QVariantAnimation*>(QStringLiteral("motion:") + QLatin1String(key));
    };
    ProfileAccountRow* dimmed = row(first);
    // Covers all four movements, since they are separate animations and need not end in the same
    // turn of the event loop.
    const auto moving = [&] {
        return unfold::moving(signOut) || unfold::moving(signOutAll) || unfold::moving(add)
            || run(dimmed, "dim") != nullptr;
    };

    edit->click();
    // All three must already be unfolding when the click returns, the add control on its way out
    // included.
    for (QWidget* block : {signOut, signOutAll, add}) {
        SCOPED_TRACE(block->objectName().toStdString());
        QVariantAnimation* unfolding = run(block, "unfold");
        ASSERT_NE(unfolding, nullptr);
        EXPECT_EQ(unfolding->duration(), motion::standard);
        EXPECT_EQ(unfolding->easingCurve(), Easing::easeInOut());
    }
    QVariantAnimation* brightening = run(row(first), "dim");
    ASSERT_NE(brightening, nullptr);
    EXPECT_EQ(brightening->duration(), motion::standard);
    EXPECT_EQ(brightening->easingCurve(), Easing::easeInOut());
    EXPECT_EQ(row(first)->opacity(), 0.5) << "the run starts from the dimmed row";
    // Puts the animation at its middle by hand, so that the value in between does not depend on
    // how fast the test runs. The opacity must then lie strictly between 0.5 and 1.0.
    brightening->setCurrentTime(motion::standard / 2);
    EXPECT_GT(row(first)->opacity(), 0.5);
    EXPECT_LT(row(first)->opacity(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return !moving(); }));
    EXPECT_TRUE(shown(signOut));
    EXPECT_TRUE(shown(signOutAll));
    EXPECT_FALSE(shown(add));
    EXPECT_EQ(row(first)->opacity(), 1.0);

    motionSetting.set(true);
    edit->click();
    // With less motion the end state is there when the click returns, so nothing is waited for.
    EXPECT_FALSE(moving());
    EXPECT_FALSE(shown(signOut));
    EXPECT_FALSE(shown(signOutAll));
    EXPECT_TRUE(shown(add));
    // The recording lease is still open, so leaving edit mode dims the row again.
    EXPECT_EQ(row(first)->opacity(), 0.5);
}

TEST_F(MacProfileSettingsViewTest, SuccessPatternsReloadWhenAnotherAccountComesToTheFront)
{
    const auto [first, second] = twoAccounts();
    showPage(true);
    int reloads = 0;
    // Connected after the page was shown, so the count starts without the first load.
    QObject::connect(&page->patterns(), &SuccessPatternsViewModel::clientChanged, [&] { ++reloads; });
    // The first load ran as the page appeared.
    ASSERT_TRUE(page->patterns().client());
    const auto* service = dynamic_cast<const SuccessPatternsService*>(page->patterns().client().get());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->base(), "/api/private/mobile/profile/success-patterns");
    // Lets the first load finish, with or without success, before the later changes are made.
    EXPECT_TRUE(waitUntil([&] { return page->patterns().phase() != SuccessPatternsViewModel::Phase::loading; }));

    // These four steps change what the page shows but not which account is in front, so none of
    // them may bring a new client.
    page->setEditing(true);
    page->setEditing(false);
    CLISignIns::shared().setMessage(QStringLiteral("re-render"));
    runTask(state->updateAccount({.id = second.userId, .firstName = "Renamed"}));
    EXPECT_EQ(reloads, 0);

    ASSERT_TRUE(runTask(state->switchAccount(first.key)));
    // Exactly one per switch: a count of two would mean that the same change was handled twice.
    EXPECT_EQ(reloads, 1);
    ASSERT_TRUE(runTask(state->switchAccount(second.key)));
    EXPECT_EQ(reloads, 2);
}

TEST_F(MacProfileSettingsViewTest, DeletionAsksTwiceAndShowsAFailure)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    showPage(true);
    // Walks through both alerts up to the final confirmation. It is used twice, so it also shows
    // that the sequence can start afresh after a failure.
    const auto startDeletion = [&] {
        control<QAbstractButton>("settings-accounts-delete")->click();
        QMessageBox* first = alert("settings-accounts-delete-alert");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->text(), "Delete Account");
        EXPECT_EQ(first->informativeText(), "This will permanently delete all your data including conversations, "
                                             "tasks, memories, and settings.");
        choose(first, QStringLiteral("Continue"));
        // Already open at this point, because choose delivers the call that the first alert queued
        // for the page.
        QMessageBox* second = alert("settings-accounts-delete-final-alert");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->text(), "Are You Sure?");
        EXPECT_EQ(second->informativeText(),
                  "This action cannot be undone. Your account and all associated data will be permanently deleted.");
        choose(second, QStringLiteral("Delete My Account"));
    };

    // Fails one request; the second deletion below gets the server's normal answer.
    server->failNext("DELETE", "/api/private/user", scriptedReply(500, R"({"message":"no"})"));
    startDeletion();
    // Read before any reply can have been handled, as the event loop has not run since the last
    // button.
    EXPECT_TRUE(page->isDeletingAccount());
    EXPECT_FALSE(control("settings-accounts-delete")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return alert("settings-accounts-delete-failed-alert") != nullptr; }));
    QMessageBox* failed = alert("settings-accounts-delete-failed-alert");
    EXPECT_EQ(failed->text(), "Delete Failed");
    EXPECT_FALSE(failed->informativeText().isEmpty());
    EXPECT_FALSE(page->isDeletingAccount());
    // A refused deletion must not sign the user out, since the account still exists.
    EXPECT_TRUE(state->isAuthenticated());
    choose(failed, QStringLiteral("OK"));

    startDeletion();
    ASSERT_TRUE(waitUntil([&] { return !appState.navigation().settingsSection(); }));
    EXPECT_FALSE(state->isAuthenticated());
    // One request for each confirmed deletion, so the failed one was not repeated by itself.
    EXPECT_EQ(server->requests("DELETE", "/api/private/user").size(), 2u);
}

TEST_F(MacProfileSettingsViewTest, DeletionWithoutDependenciesSendsNothing)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    showPage();
    // Goes past both alerts to the final step, which finds no API client on this page.
    page->deleteAccountConfirmed();
    // The page must not stay busy, as there is no request whose end would release it.
    EXPECT_FALSE(page->isDeletingAccount());
    settle();
    EXPECT_TRUE(server->requests("DELETE", "/api/private/user").empty());
    EXPECT_EQ(appState.navigation().settingsSection(), MacSettingsSection::profile);
}

TEST_F(MacProfileSettingsViewTest, Screenshots)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        showPage();
        saveScreenshot(*page, "profile-one-account" + suffix);
    }
    // The same server and port under another host name give a second server address for the second
    // account.
    QUrl other = baseURL;
    other.setHost(QStringLiteral("localhost"));
    ASSERT_TRUE(signInAs(QLatin1String(secondUser), true, other));
    tool->available = true;
    // Known and empty, so with the tool available the rows can offer its sign-in in the pictures.
    CLISignIns::shared().setAccounts(std::set<QString>{});
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // A new page for each appearance also starts outside edit mode, which the previous round
        // left switched on.
        showPage();
        saveScreenshot(*page, "profile-two-accounts" + suffix);
        page->setEditing(true);
        saveScreenshot(*page, "profile-edit" + suffix);
        inRow<QPushButton>(state->accountList().accounts.front(), "settings-accounts-sign-out")->click();
        QMessageBox* box = alert("settings-accounts-sign-out-alert");
        ASSERT_TRUE(box);
        saveScreenshot(*box, "profile-sign-out-alert" + suffix);
        // Cancelled so that both accounts are still there for the dark round and the pictures
        // after it.
        choose(box, QStringLiteral("Cancel"));
    }
    // Kept for last because the mark stays on the account and would show in the earlier pictures.
    runTask(state->markNeedsSignIn(state->accountList().accounts.front().key));
    // Blocks switching, so that the pictures show the reason text together with an account that
    // needs sign-in.
    test::setActiveDesign(true);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        showPage();
        saveScreenshot(*page, "profile-needs-sign-in-blocked" + suffix);
    }
}

} // namespace
