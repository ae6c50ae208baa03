#pragma once

#include "api/models/RecentItem.h"
#include "api/models/WorkspaceItem.h"

#include <QObject>

#include <memory>
#include <vector>

namespace keldra {

class AppDatabase;
class AppState;

// The home page: the recently opened items, the account's workspaces and its conversations. The
// loading of all three arrives with the home page.
class HomeViewModel : public QObject {
    Q_OBJECT

public:
    explicit HomeViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // The home list the window's screens share, kept beside the window's state for the whole run and
    // emptied of the account's data at each sign-out; made the first time it is asked for.
    static HomeViewModel& shared(AppState& state);

    const std::vector<RecentItem>& recents() const { return recents_; }
    void setRecents(std::vector<RecentItem> recents);

    const std::vector<WorkspaceItem>& workspaces() const { return workspaces_; }
    void setWorkspaces(std::vector<WorkspaceItem> workspaces);

    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);

    // Cancels and forgets the observation of the conversations; none runs yet.
    void stopConversationObservation() {}
    // Stops the observation and forgets the database and the conversations among the recents.
    void resetForSignOut();

signals:
    void recentsChanged();
    void workspacesChanged();
    void databaseChanged();

private:
    std::vector<RecentItem> recents_;
    std::vector<WorkspaceItem> workspaces_;
    std::shared_ptr<AppDatabase> database_;
};

} // namespace keldra
