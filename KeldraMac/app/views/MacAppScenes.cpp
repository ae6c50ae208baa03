#include "app/views/MacAppScenes.h"

#include "actions/ActionSurfaceViewModel.h"
#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/views/MacAppCommands.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacFeatureScreens.h"
#include "settings/MenuBarVisibility.h"
#include "settings/views/MenuBarExtraContent.h"
#include "settings/views/MenuBarIcons.h"
#include "ui/ScreenRegistry.h"
#include "ui/WindowConfigurator.h"
#include "window/SharedFeatureModels.h"

#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace keldra {

MacAppScenes::MacAppScenes(KeldraMacApp& app, QObject* parent)
    : QObject(parent), app_(app), commands_(std::make_unique<MacAppCommands>(app)),
      menu_(std::make_unique<MenuBarExtraContent>([&app] { app.model().showMainWindow(); },
                                                  app.model().appState().navigation(),
                                                  [&app] { app.delegate().requestTermination(); })),
      tray_(std::make_unique<QSystemTrayIcon>())
{
    registerFeatureScreens(ScreenRegistry::shared());
    tray_->setContextMenu(menu_.get());
    AppModel& model = app_.model();
    attachSharedFeatureModels(model.appState());
    ActionSurfaceViewModel::clearDraftCacheOnAccountChanges(model.appState(), model.authState());
    connect(&model.menuBar(), &MenuBarVisibility::isVisibleChanged, this, &MacAppScenes::updateMenuBarItem);
    connect(&model.appState().account(), &AccountState::isRecordingChanged, this, &MacAppScenes::updateMenuBarItem);
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            app_.model().showMainWindow();
    });
    updateMenuBarItem();
}

MacAppScenes::~MacAppScenes()
{
    for (const auto& window : windows_)
        delete window.data();
}

void MacAppScenes::updateMenuBarItem()
{
    const bool recording = app_.model().appState().account().isRecording();
    tray_->setIcon(recording ? MenuBarIcons::menuBarRecordingIcon() : MenuBarIcons::menuBarIcon());
    tray_->setToolTip(MenuBarIcons::description(recording));
    tray_->setVisible(app_.model().menuBar().isVisible());
}

QWidget* MacAppScenes::openMainWindow()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(defaultWindowSize);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacAppRoot(app_.model(), [this] { openMainWindow(); }, window));
    new WindowConfigurator(window);
    commands_->attach(window);
    windows_.removeAll(nullptr);
    windows_.append(window);
    window->show();
    return window;
}

QList<QWidget*> MacAppScenes::mainWindows() const
{
    QList<QWidget*> list;
    for (const auto& window : windows_) {
        if (window)
            list.append(window);
    }
    return list;
}

} // namespace keldra
