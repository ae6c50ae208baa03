#include "app/DetailItemCommands.h"

#include "api/APIClient.h"

namespace keldra {

DetailItemCommands::DetailItemCommands(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

bool DetailItemCommands::serves(MacSection section)
{
    return section == MacSection::home || section == MacSection::tasks;
}

QCoro::Task<void> DetailItemCommands::setConversationFavorite(QString id, bool isFavorite) const
{
    co_await client_->setAdapterConversationFavorite(std::move(id), isFavorite);
}

QCoro::Task<void> DetailItemCommands::moveToWorkspace(MacSection section, QString id,
                                                      std::optional<QString> workspaceId) const
{
    if (section == MacSection::home)
        co_await client_->moveAdapterConversation(std::move(id), std::move(workspaceId));
    else
        co_await client_->moveAdapterTask(std::move(id), std::move(workspaceId));
}

QCoro::Task<void> DetailItemCommands::moveToTrash(MacSection section, QString id) const
{
    if (section == MacSection::home)
        co_await client_->deleteConversation(std::move(id));
    else
        co_await client_->deleteTask(std::move(id));
}

} // namespace keldra
