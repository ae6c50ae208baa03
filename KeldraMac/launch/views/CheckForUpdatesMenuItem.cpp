#include "launch/views/CheckForUpdatesMenuItem.h"

#include "launch/DirectUpdater.h"

#include <QAction>

namespace keldra {

CheckForUpdatesMenuItem::CheckForUpdatesMenuItem(QAction& action, DirectUpdater& updater)
    : QObject(&action), action_(action), updater_(updater)
{
    connect(&updater_, &DirectUpdater::changed, this, &CheckForUpdatesMenuItem::refresh);
    connect(&action_, &QAction::triggered, this, [this] { updater_.performUpdateAction(); });
    refresh();
}

void CheckForUpdatesMenuItem::refresh()
{
    // Every title starts with a letter no other Help entry takes as its access key.
    action_.setText(u'&' + updater_.menuTitle());
    action_.setEnabled(updater_.canPerformUpdateAction());
}

} // namespace keldra
