#pragma once

#include "imports/ImportCoordinator.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace keldra {

class KeldraMacApp;

// The menu commands in the File, Edit, View, Window and Help menus: sections, the launcher,
// settings, imports, tabs and the focused field's editing, each with its keyboard shortcut. The same actions serve every main window; their enabled states follow the signed-in
// state, the tabs and the settings overlay.
class MacAppCommands : public QObject {
    Q_OBJECT

public:
    explicit MacAppCommands(KeldraMacApp& app, QObject* parent = nullptr);
    ~MacAppCommands() override;

    // Gives the window the shortcuts and the menu bar: the desktop's global one where it has one,
    // else one at the top of the window, above its layout's content.
    void attach(QWidget* window);

    // The menus in menu bar order.
    QList<QMenu*> menus() const;

    // The actions by their titles, in menu order.
    QAction* action(const QString& title) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(QMenu* menu, const QString& title, QList<QKeySequence> keys, std::function<void()> run);
    QMenu* addMenu(const QString& title);
    void attachMenuBar(QWidget* window);
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void updateEnabled();
    void closeOverlay();

    KeldraMacApp& app_;
    QList<QMenu*> menus_;
    std::map<QString, QAction*> actions_;
    QMenu* importMenu_ = nullptr;
    QList<QPointer<QWidget>> windows_;
};

} // namespace keldra
