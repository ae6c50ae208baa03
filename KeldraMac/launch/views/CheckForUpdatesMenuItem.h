#pragma once

#include <QObject>

class QAction;

namespace keldra {

class DirectUpdater;

// The application menu's one command for updates, a thin view over the updater: its title, its
// enabled state and its action are the updater's, so it checks, offers the update shown or
// installs the one held. Lives as long as its action.
class CheckForUpdatesMenuItem : public QObject {
    Q_OBJECT

public:
    CheckForUpdatesMenuItem(QAction& action, DirectUpdater& updater);

private:
    void refresh();

    QAction& action_;
    DirectUpdater& updater_;
};

} // namespace keldra
