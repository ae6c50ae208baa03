/*
 * Drives the launcher through a real main window with synthetic key and mouse events: Ctrl+K shows
 * the panel, typed text fills its list, and a click on the first email row must open that email in
 * the active tab. The helpers find the visible panel's search view and the list line to click. The
 * server's request log is cleared just before the click, so the counts at the end cover only what
 * opening the email asks for.
 */
#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/views/MacAppScenes.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherPanel.h"
#include "launcher/views/LauncherSearchRows.h"
#include "launcher/views/LauncherSearchView.h"
#include "search/EmailSearchController.h"
#include "support/MouseEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace keldra::test {
namespace {

class LauncherSearchJourneyTest : public MainWindowFixture {};

// The panel is a top-level window of its own, so it is looked for among the application's windows.
// Null means no panel is visible, or its content is another kind of view.
LauncherSearchView* shownSearchView()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<LauncherPanel*>(widget); panel && panel->isVisible())
            return qobject_cast<LauncherSearchView*>(panel->content());
    }
    return nullptr;
}

// The list line of the first email row.
int firstEmailLine(LauncherSearchView& view)
{
    auto* rows = static_cast<LauncherSearchRows*>(view.list()->model());
    for (int line = 0; line < rows->rowCount(); ++line) {
        // A line may carry no row, so that is tested before the row's variant is looked at.
        if (rows->line(line).row && std::holds_alternative<MacSearchEmailRow>(rows->line(line).row->value))
            return line;
    }
    return -1;
}

// Ctrl+K, a search, and the email it finds opened in a tab of its own.
TEST_F(LauncherSearchJourneyTest, ControlKSearchesEmailAndOpensTheChosenOne)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp keldraApp(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(keldraApp);
    QWidget* window = scenes.openMainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    LauncherSearchView* view = shownSearchView();
    ASSERT_NE(view, nullptr);
    QWidget* panel = view->window();
    ASSERT_TRUE(waitUntil([&] { return view->emails().isAvailable() == true; }));
    QTest::keyClicks(view->field(), QStringLiteral("from:sam"));
    ASSERT_TRUE(waitUntil([&] { return firstEmailLine(*view) >= 0; }));

    auto* rows = static_cast<LauncherSearchRows*>(view->list()->model());
    const int line = firstEmailLine(*view);
    // The id is read before the click, because the click hides the launcher.
    const QString id = std::get<MacSearchEmailRow>(rows->line(line).row->value).email.id();
    server->clearRequests();
    const QRect rect = view->list()->visualRect(rows->index(line));
    click(*view->list()->viewport(), QPointF(rect.center()));
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::email);
    EXPECT_EQ(app().activeTab()->itemId, id);
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::hidden);
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));

    // The email opens once: its detail, the capabilities and its flag are each asked for once.
    const std::string path = "/api/private/mobile/emails/" + id.section(u':', 0, 0).toStdString() + "/" +
                             id.section(u':', 1).toStdString();
    // The id is cut at its first colon only: "a:b:c" gives the path ending in "a/b:c".
    ASSERT_TRUE(waitUntil([&] { return !server->requests("GET", path + "/flag").empty(); }));
    // A repeated request could follow the first one, so a short wait lets it arrive and be
    // counted.
    QTest::qWait(200);
    EXPECT_EQ(server->requests("GET", path).size(), 1u);
    EXPECT_EQ(server->requests("GET", "/api/private/mobile/emails/capabilities").size(), 1u);
    EXPECT_EQ(server->requests("GET", path + "/flag").size(), 1u);
}

} // namespace
} // namespace keldra::test
