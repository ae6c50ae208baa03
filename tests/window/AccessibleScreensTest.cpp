#include "support/AccessibleTree.h"
#include "support/MainWindowFixture.h"
#include "support/OutputCapture.h"

#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/Navigation.h"
#include "app/views/MacAppScenes.h"
#include "devserver/ChatSeed.h"
#include "ui/ApplicationAccessible.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace keldra::test {
namespace {

// A screen reader walking the whole application, signed in with the seeded account, on each of the
// main screens: every child an interface counts is there, and nothing hidden reads as showing.
class AccessibleScreensTest : public MainWindowFixture {};

TEST_F(AccessibleScreensTest, EveryCountedChildIsThereOnEachMainScreen)
{
    ApplicationAccessible::install();
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    OutputCapture output;
    KeldraMacApp keldraApp(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(keldraApp);
    QWidget* window = scenes.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* main = window->findChild<MacMainView*>();
    ASSERT_NE(main, nullptr);

    const QString chat = QString::fromLatin1(devserver::seededLongChatId);
    struct Screen {
        const char* name;
        std::function<void()> open;
    };
    const Screen screens[] = {
        {"Home", [] {}},
        {"a Thread", [&] { app().openTab(MacSection::read, "thr-seed-0000", "Thread", MacViewHint::default_); }},
        {"a chat", [&] { app().open(MacSection::home, chat, std::nullopt, MacViewHint::default_); }},
        {"a memory", [&] { app().openTab(MacSection::memories, "mem-demo-1", "Planning sync", MacViewHint::default_); }},
        {"an email", [&] { app().openTab(MacSection::email, "google:em-demo-thread-4", "Email", MacViewHint::default_); }},
        {"the memories list", [&] { app().navigation().setSelectedSection(MacSection::memories); }},
        {"settings", [&] { app().navigation().setSettingsSection(MacSettingsSection::about); }},
    };
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        ASSERT_TRUE(waitUntil([&] { return main->detailPane()->content() != nullptr; }));
        QApplication::processEvents();
        const QStringList faults = accessibleTreeFaults(application);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        const QStringList showing = showingWhileHidden(application);
        EXPECT_TRUE(showing.isEmpty()) << showing.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(output.lines().filter(QStringLiteral("Cannot create accessible child interface")).isEmpty());
}

} // namespace
} // namespace keldra::test
