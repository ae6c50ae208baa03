#pragma once

#include "imports/ImportCoordinator.h"

#include <QObject>

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace keldra {

class KeldraMacApp;

// The menu commands: sections, the launcher, settings, imports and tabs, each with its keyboard
// shortcut. The same actions serve every main window; their enabled states follow the signed-in
// state, the tabs and the settings overlay.
class MacAppCommands : public QObject {
    Q_OBJECT

public:
    explicit MacAppCommands(KeldraMacApp& app, QObject* parent = nullptr);
    ~MacAppCommands() override;

    // Gives the window the shortcuts, and the menu bar where the desktop shows one of its own.
    void attach(QWidget* window);

    // The actions by their titles, in menu order.
    QAction* action(const QString& title) const;

private:
    QAction* add(QMenu* menu, const QString& title, QList<QKeySequence> keys, std::function<void()> run);
    void attachMenuBar(QWidget* window);
    void buildApplicationMenu();
    void buildFileMenu();
    void buildViewMenu();
    void updateEnabled();
    void closeOverlay();

    KeldraMacApp& app_;
    QList<QMenu*> menus_;
    std::map<QString, QAction*> actions_;
    QMenu* importMenu_ = nullptr;
};

} // namespace keldra
