#include "home/HomeViewModel.h"

#include "app/AppState.h"

namespace keldra {

HomeViewModel& HomeViewModel::shared(AppState& state)
{
    if (auto* existing = state.findChild<HomeViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new HomeViewModel(&state);
    connect(&state, &AppState::signedOut, model, &HomeViewModel::resetForSignOut);
    return *model;
}

void HomeViewModel::resetForSignOut()
{
    stopConversationObservation();
    setDatabase(nullptr);
    std::vector<RecentItem> recents = recents_;
    std::erase_if(recents, [](const RecentItem& item) { return item.type == QLatin1String("conversation"); });
    setRecents(std::move(recents));
}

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
