/*
 * Reads the application through Qt's accessibility interfaces, as a screen reader does. The first
 * test signs in, opens one screen after another in a single window, and runs a table of fault
 * finders over the whole tree each time; a finder passes by returning an empty list. The second
 * test puts one widget at a time into a scroll area and asks its interface for its state in view,
 * scrolled out and scrolled back.
 */
#include "support/AccessibleTree.h"
#include "support/MainWindowFixture.h"
#include "support/OutputCapture.h"

#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/Navigation.h"
#include "app/views/MacAppScenes.h"
#include "auth/views/ProfileAccountRow.h"
#include "devserver/ChatSeed.h"
#include "email/views/EmailPictureView.h"
#include "launcher/views/LauncherLeaving.h"
#include "launcher/views/LauncherSearchRows.h"
#include "settings/views/MacSettingsView.h"
#include "tasks/views/PlanStepRow.h"
#include "ui/ApplicationAccessible.h"
#include "ui/ButtonAccessible.h"
#include "ui/CollapsibleSectionHeader.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "work/views/MacWorkDocumentsDisclosure.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace keldra::test {
namespace {

// A screen reader walking the whole application, signed in with the seeded account, on each of the
// main screens: every child an interface counts is there, nothing hidden or scrolled away reads as
// showing, and every control reads as what it is, by a name of its own.
class AccessibleScreensTest : public MainWindowFixture {};

// Crosses two tables, the screens and the checks. A new screen or a new kind of fault needs one
// more entry, and it is then tried against everything in the other table.
TEST_F(AccessibleScreensTest, EachMainScreenReadsAsItShows)
{
    // Comes before the application's interface is first asked for below, because Qt keeps the
    // interface it makes for an object and hands it out again.
    ApplicationAccessible::install();
    // Seeded under the name that signs in next, so the data is already on the server when the
    // account arrives.
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    // Captures from before the window is built, so the check at the end covers output from opening
    // the screens as well as from walking them.
    OutputCapture output;
    KeldraMacApp keldraApp(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(keldraApp);
    QWidget* window = scenes.openMainWindow();
    // Short enough that every screen has parts scrolled out of view.
    window->resize(1000, 560);
    // Visibility and position mean little before the window is on screen, and several of the
    // checks depend on both.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* main = window->findChild<MacMainView*>();
    ASSERT_NE(main, nullptr);

    const QString chat = QString::fromLatin1(devserver::seededLongChatId);
    // Screens that load their parts after they show are checked once the named part shows.
    struct Screen {
        const char* name;
        std::function<void()> open;
        // The object name of a widget inside the detail pane. Null means that the screen is
        // checked as soon as the pane has content.
        const char* shownPart = nullptr;
    };
    // Runs in this order in one window, with nothing closed in between. Home opens nothing and so
    // checks the window as it first comes up.
    const Screen screens[] = {
        {"Home", [] {}},
        {"a Thread", [&] { app().openTab(MacSection::read, "thr-seed-0000", "Thread", MacViewHint::default_); }},
        {"a chat", [&] { app().open(MacSection::home, chat, std::nullopt, MacViewHint::default_); }},
        {"a memory", [&] { app().openTab(MacSection::memories, "mem-demo-1", "Planning sync", MacViewHint::default_); }},
        {"a text note", [&] { app().openTab(MacSection::memories, "mem-today", "Morning priorities", MacViewHint::default_); },
         "memory-notes-tab"},
        {"an email", [&] { app().openTab(MacSection::email, "google:em-demo-thread-4", "Email", MacViewHint::default_); }},
        {"a document", [&] { app().openTab(MacSection::write, "asset-demo-brief", "Brief", MacViewHint::default_); },
         "document-more-menu"},
        {"a task's plan", [&] { app().openTab(MacSection::tasks, "task-demo/launch", "Plan", MacViewHint::plan); },
         "stance-option"},
        {"the memories list", [&] { app().navigation().setSelectedSection(MacSection::memories); }},
        {"the work list", [&] { app().navigation().setSelectedSection(MacSection::work); }},
        {"settings", [&] { app().navigation().setSettingsSection(MacSettingsSection::about); }},
    };
    // Pairs the words printed on failure with a finder, which gets the root interface and returns
    // the faults it met.
    struct Check {
        const char* fault;
        std::function<QStringList(QAccessibleInterface* root)> find;
    };
    // The disclosures of these screens, whether or not they tell assistive tools of themselves.
    const Disclosed disclosed = [](const QObject* object) -> std::optional<bool> {
        // Takes the answer from the widget itself, so that it can be held against what the
        // widget's interface reports.
        if (const auto* step = qobject_cast<const PlanStepRow*>(object))
            return step->isOpen();
        if (const auto* section = qobject_cast<const CollapsibleSectionHeader*>(object))
            return section->isOpen();
        if (const auto* documents = qobject_cast<const MacWorkDocumentsDisclosure*>(object))
            return documents->isExpanded();
        // No value means that the object is no disclosure at all, which differs from false, a
        // closed one.
        return std::nullopt;
    };
    const Check checks[] = {
        {"counted but not given", accessibleTreeFaults},
        {"showing while hidden", showingWhileHidden},
        {"showing while scrolled out of view", showingWhileScrolledOut},
        {"a control without a name", namelessControls},
        {"a mark read as text", decorativeText},
        {"a button read as another kind", buttonsOfTheWrongKind},
        {"a disclosure that does not say whether it is open",
         [&disclosed](QAccessibleInterface* root) { return disclosuresWithoutState(root, disclosed); }},
        {"a picker named by its value", pickersNamedByValue},
        {"a placeholder never heard", hiddenPlaceholders},
    };
    // Starts at the application and not at the main window, so other top-level windows are walked
    // too. The same interface serves every screen, so it has to follow the changes in the tree.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        ASSERT_TRUE(waitUntil([&] { return main->detailPane()->content() != nullptr; }));
        // The part is looked up afresh on each try, since the content may be replaced while it
        // loads. A part that exists but is still hidden does not count yet.
        if (screen.shownPart)
            ASSERT_TRUE(waitUntil([&] {
                auto* part = main->detailPane()->content()->findChild<QWidget*>(QString::fromLatin1(screen.shownPart));
                return part && part->isVisible();
            }));
        // Runs the layout and other work that opening the screen has queued, so the tree is read
        // in its settled state.
        QApplication::processEvents();
        for (const Check& check : checks) {
            const QStringList faults = check.find(application);
            // An expectation and not an assertion, so one run reports the faults of all checks on
            // all screens; the trace above adds the screen's name.
            EXPECT_TRUE(faults.isEmpty()) << check.fault << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Looks through everything printed during the run for this warning, whichever screen caused
    // it.
    EXPECT_TRUE(output.lines().filter(QStringLiteral("Cannot create accessible child interface")).isEmpty());
}

// Each interface of ours reads offscreen while its widget lies scrolled out of view, and as shown
// again once it is scrolled back, whatever it reads otherwise.
TEST_F(AccessibleScreensTest, OurInterfacesReadOffscreenWhileScrolledOut)
{
    // Declared outside the loop because the settings panel is given it, so it outlives every
    // widget made below.
    Navigation navigation;
    struct Case {
        const char* name;
        // Builds the widget under the given parent, which then owns it.
        std::function<QWidget*(QWidget* parent)> make;
    };
    const Case cases[] = {
        {"a button of ours",
         [](QWidget* parent) {
             auto* button = new QPushButton(QStringLiteral("Send"), parent);
             // The button is a plain Qt one and reads as ours only through this call, as the list
             // view below does through readAccessibly. Without it the check on the interface's
             // type would fail.
             ButtonAccessible::describe(*button);
             return button;
         }},
        {"an account row",
         [](QWidget* parent) {
             auto* row = new ProfileAccountRow(parent);
             Account account(QStringLiteral("https://example.com"), QStringLiteral("user-1"), QStringLiteral("one"));
             account.name = QStringLiteral("Ada");
             row->setState({.account = account, .isActive = true});
             return row;
         }},
        {"the launcher's leaving picture",
         [](QWidget* parent) { return new LauncherLeaving(QPixmap(120, 40), parent); }},
        {"the launcher's search list",
         [](QWidget* parent) {
             auto* list = new QListView(parent);
             LauncherSearchRows::readAccessibly(*list);
             return list;
         }},
        {"the settings panel", [&](QWidget* parent) { return new MacSettingsView(navigation, {}, parent); }},
        {"an email picture",
         [](QWidget* parent) { return new EmailPictureView(EmailPicture{.alt = QStringLiteral("Logo")}, {}, parent); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new area for each case. It owns the content and, through it, the widget, so nothing is
        // carried over to the next one.
        QScrollArea area;
        area.resize(400, 200);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        QWidget* widget = each.make(content);
        widget->setFixedSize(300, 120);
        column->addWidget(widget);
        // The content becomes at least 120 + 2000 = 2120 high in an area of 200. The widget
        // therefore fits in view at the top, and at the far end, some 1900 further down, it lies
        // wholly above the visible part.
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        // The name, even in a compiler's encoded form, spells out the namespace. Without this
        // check a case could pass on the interface Qt provides by default.
        ASSERT_TRUE(QString::fromLatin1(typeid(*iface).name()).contains(QLatin1String("keldra"))) << "read by Qt's own";
        // Remembered so that scrolling out can be shown to change the state alone and not what the
        // widget is.
        const QAccessible::Role role = iface->role();
        EXPECT_FALSE(iface->state().offscreen) << "in view";

        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        EXPECT_TRUE(iface->state().offscreen) << "scrolled out";
        EXPECT_EQ(iface->role(), role);

        // The same interface object is asked again, so its state has to be worked out at each call
        // and not stored when it was made.
        area.verticalScrollBar()->setValue(0);
        EXPECT_FALSE(iface->state().offscreen) << "scrolled back";
    }
}

} // namespace
} // namespace keldra::test
