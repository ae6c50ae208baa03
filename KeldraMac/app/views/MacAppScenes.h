#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSystemTrayIcon;

namespace keldra {

class KeldraMacApp;
class MacAppCommands;
class MenuBarExtraContent;

// The application's scenes: the group of main windows ("main", 1200 by 800, the program's own
// chrome, the menu commands) and the menu-bar item, shown while its setting allows, with the recording icon while
// a recording runs.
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

    KeldraMacApp& app_;
    QList<QPointer<QWidget>> windows_;
    std::unique_ptr<MacAppCommands> commands_;
    std::unique_ptr<MenuBarExtraContent> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace keldra
