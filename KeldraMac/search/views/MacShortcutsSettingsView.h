#pragma once

#include "ui/MacSettingsPage.h"

#include <memory>

class QLabel;
class QPushButton;

namespace keldra {

class GlobalShortcutStore;
class LaunchAtLoginModel;
class MacToggleRow;
class MenuBarVisibility;
class ShortcutRecorderModel;
class ShortcutRecorderRow;

// The Shortcuts page of the settings: a recorder for each global shortcut, the command a desktop
// shortcut can run instead, launching at login and the menu-bar icon. It only wires the shared
// models together.
class MacShortcutsSettingsView : public MacSettingsPage {
    Q_OBJECT

public:
    MacShortcutsSettingsView(GlobalShortcutStore& store, std::unique_ptr<LaunchAtLoginModel> launchAtLogin,
                             MenuBarVisibility& menuBar, QWidget* parent = nullptr);
    ~MacShortcutsSettingsView() override;

    ShortcutRecorderRow* searchRow() const { return searchRow_; }
    ShortcutRecorderRow* createRow() const { return createRow_; }
    MacToggleRow* launchSwitch() const { return launchSwitch_; }
    MacToggleRow* menuBarSwitch() const { return menuBarSwitch_; }
    QPushButton* allowButton() const { return allow_; }
    // "<this program's absolute path> --shortcut <name>".
    static QString shortcutCommand(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildContent();
    void renderLaunchAtLogin();

    GlobalShortcutStore& store_;
    std::unique_ptr<LaunchAtLoginModel> launchAtLogin_;
    MenuBarVisibility& menuBar_;
    std::unique_ptr<ShortcutRecorderModel> searchRecorder_;
    std::unique_ptr<ShortcutRecorderModel> createRecorder_;
    ShortcutRecorderRow* searchRow_ = nullptr;
    ShortcutRecorderRow* createRow_ = nullptr;
    MacToggleRow* launchSwitch_ = nullptr;
    QWidget* approval_ = nullptr;
    QPushButton* allow_ = nullptr;
    QLabel* launchError_ = nullptr;
    MacToggleRow* menuBarSwitch_ = nullptr;
};

} // namespace keldra
