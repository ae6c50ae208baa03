#pragma once

#include "ui/MacSettingsPage.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace keldra {

class GlobalShortcutStore;
class LaunchAtLoginModel;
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
    QCheckBox* launchSwitch() const { return launchSwitch_; }
    QCheckBox* menuBarSwitch() const { return menuBarSwitch_; }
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
    QCheckBox* launchSwitch_ = nullptr;
    QWidget* approval_ = nullptr;
    QLabel* launchError_ = nullptr;
    QCheckBox* menuBarSwitch_ = nullptr;
};

} // namespace keldra
