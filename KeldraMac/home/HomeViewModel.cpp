#include "home/HomeViewModel.h"

namespace keldra {

void HomeViewModel::setRecents(std::vector<RecentItem> recents)
{
    if (recents == recents_)
        return;
    recents_ = std::move(recents);
    emit recentsChanged();
}

void HomeViewModel::setWorkspaces(std::vector<WorkspaceItem> workspaces)
{
    if (workspaces == workspaces_)
        return;
    workspaces_ = std::move(workspaces);
    emit workspacesChanged();
}

void HomeViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    if (database == database_)
        return;
    database_ = std::move(database);
    emit databaseChanged();
}

} // namespace keldra
