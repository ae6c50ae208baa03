#include "support/AppModelFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/Navigation.h"
#include "app/views/MacAppCommands.h"
#include "app/views/MacAppScenes.h"
#include "settings/MacSettingsSection.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

namespace keldra::test {
namespace {

// Words of the other platform and its key glyphs, which no text a user reads may hold.
const QRegularExpression otherPlatform(QStringLiteral("⌘|⇧|⌥|⌃|\\bMac\\b|\\bMAC\\b|\\bCmd\\b|Finder|System Settings"));

// Texts that keep their words because they go over the wire or into stored files and are shown as
// they came: the device record's label, which names a computer without a host name.
const QStringList wireTexts = {QStringLiteral("Mac")};

QStringList textsOf(const QAction& action)
{
    return {action.text(), action.toolTip(), action.statusTip()};
}

QStringList textsOf(const QWidget& widget)
{
    QStringList texts = {widget.toolTip(), widget.accessibleName(), widget.accessibleDescription(),
                         widget.windowTitle()};
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        texts << button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        texts << field->placeholderText();
    for (const QAction* action : widget.actions())
        texts << textsOf(*action);
    return texts;
}

// Every text of the window, its children and their actions, shown or not, with where it was found.
QStringList platformTexts(const QWidget& window)
{
    QStringList found;
    QList<const QWidget*> widgets = {&window};
    for (const QWidget* child : window.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        for (const QString& text : textsOf(*widget)) {
            if (text.contains(otherPlatform) && !wireTexts.contains(text))
                found << widget->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

class PlatformTextsTest : public AppModelFixture {};

TEST_F(PlatformTextsTest, NoMenuCommandWindowTextOrSettingsPageNamesTheOtherPlatform)
{
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppCommands commands(app);
    for (const QMenu* menu : commands.menus()) {
        for (const QAction* action : menu->findChildren<QAction*>()) {
            for (const QString& text : textsOf(*action))
                EXPECT_FALSE(text.contains(otherPlatform)) << text.toStdString();
        }
    }

    MacAppScenes scenes(app);
    QWidget* window = scenes.openMainWindow();
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    MacRootView* root = window->findChild<MacRootView*>();
    ASSERT_TRUE(waitUntil([&] { return root->screen() == MacRootView::Screen::main; }));
    EXPECT_EQ(platformTexts(*window), QStringList()) << "the main window";
    for (const MacSettingsSection section : MacSettingsSectionInfo::allCases()) {
        model->appState().navigation().openSettings(section);
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(platformTexts(*window), QStringList()) << MacSettingsSectionInfo::rawValue(section).toStdString();
        if (section != MacSettingsSection::profile)
            continue;
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            // Lets the overlay's fade-in finish; only the picture depends on it.
            waitUntil([] { return false; }, std::chrono::milliseconds(500));
            saveScreenshot(*window, dark ? QStringLiteral("settings-accounts-dark") : QStringLiteral("settings-accounts-light"));
        }
        Appearance::shared().setOverride(std::nullopt);
    }
    QStringList labels;
    for (const QLabel* label : window->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("THIS COMPUTER"))) << "the walk reached the settings rail";
    model->appState().navigation().setSettingsSection(std::nullopt);
    waitUntil([this] { return !model->authState().hasBackgroundWork(); });
}

} // namespace
} // namespace keldra::test
