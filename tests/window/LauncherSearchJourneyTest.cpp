#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/views/MacAppScenes.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherEmailRow.h"
#include "launcher/views/LauncherSearchPanel.h"
#include "support/MouseEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace keldra::test {
namespace {

class LauncherSearchJourneyTest : public MainWindowFixture {};

LauncherSearchPanel* shownSearchPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<LauncherSearchPanel*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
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
    LauncherSearchPanel* panel = shownSearchPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->controller().isAvailable() == true; }));
    QTest::keyClicks(panel->field(), QStringLiteral("from:sam"));
    ASSERT_TRUE(waitUntil([&] { return !panel->findChildren<LauncherEmailRow*>().isEmpty(); }));

    LauncherEmailRow* row = panel->findChildren<LauncherEmailRow*>().front();
    const QString id = row->item().id();
    server->clearRequests();
    click(*row, QPointF(20, 10));
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::email);
    EXPECT_EQ(app().activeTab()->itemId, id);
    EXPECT_EQ(model->launcher()->mode(), LauncherController::Mode::hidden);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->field()->text(), QString());

    // The email opens once: its detail, the capabilities and its flag are each asked for once.
    const std::string path = "/api/private/mobile/emails/" + id.section(u':', 0, 0).toStdString() + "/" +
                             id.section(u':', 1).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !server->requests("GET", path + "/flag").empty(); }));
    QTest::qWait(200);
    EXPECT_EQ(server->requests("GET", path).size(), 1u);
    EXPECT_EQ(server->requests("GET", "/api/private/mobile/emails/capabilities").size(), 1u);
    EXPECT_EQ(server->requests("GET", path + "/flag").size(), 1u);
}

} // namespace
} // namespace keldra::test
