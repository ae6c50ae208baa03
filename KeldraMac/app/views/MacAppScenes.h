#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSystemTrayIcon;

namespace keldra {

class KeldraMacApp;
class LauncherPanelPresenter;
class MacAppCommands;
class MenuBarExtraContent;
class UpdateWindows;

// The application's scenes: the group of main windows ("main", 1200 by 800, the program's own
// chrome, the menu commands), the menu-bar item, shown while its setting allows, with the recording icon while
// a recording runs, and the launcher's panel.
class MacAppScenes : public QObject {
    Q_OBJECT

public:
    static constexpr QSize defaultWindowSize{1200, 800};

    explicit MacAppScenes(KeldraMacApp& app, QObject* parent = nullptr);
    ~MacAppScenes() override;

    // Opens a new main window and shows it.
    QWidget* openMainWindow();
    QList<QWidget*> mainWindows() const;
    QSystemTrayIcon& menuBarItem() const { return *tray_; }

private:
    void updateMenuBarItem();
    // The launcher's window, made on its first showing, and its presenter, handed to the controller.
    void makeLauncherPanel();

    KeldraMacApp& app_;
    QList<QPointer<QWidget>> windows_;
    std::unique_ptr<MacAppCommands> commands_;
    std::unique_ptr<MenuBarExtraContent> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<LauncherPanelPresenter> launcherPresenter_;
    std::unique_ptr<UpdateWindows> updateWindows_;
};

} // namespace keldra
