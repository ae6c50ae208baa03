/*
 * Turns the detail toolbar's actions into single backend requests, picking the conversation or the
 * task endpoint by section. Each command builds a short-lived endpoint wrapper over the shared
 * client and awaits one call, so no state is kept between commands and an exception from the
 * request passes to whoever awaits the task.
 */
#include "app/DetailItemCommands.h"

#include "api/catalog/AccountEndpoints.h"
#include "api/catalog/AdapterEndpoints.h"

namespace keldra {

DetailItemCommands::DetailItemCommands(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

bool DetailItemCommands::serves(MacSection section)
{
    return section == MacSection::home || section == MacSection::tasks;
}

QCoro::Task<void> DetailItemCommands::setConversationFavorite(QString id, bool isFavorite) const
{
    const AdapterEndpoints adapter(*client_);
    co_await adapter.setAdapterConversationFavorite(std::move(id), isFavorite);
}

QCoro::Task<void> DetailItemCommands::moveToWorkspace(MacSection section, QString id,
                                                      std::optional<QString> workspaceId) const
{
    const AdapterEndpoints adapter(*client_);
    // The section must be one that serves() accepts: whatever is not home is taken for a task, so
    // a memories id would go to the task endpoint.
    if (section == MacSection::home)
        co_await adapter.moveAdapterConversation(std::move(id), std::move(workspaceId));
    else
        co_await adapter.moveAdapterTask(std::move(id), std::move(workspaceId));
}

QCoro::Task<void> DetailItemCommands::moveToTrash(MacSection section, QString id) const
{
    const AccountEndpoints account(*client_);
    if (section == MacSection::home)
        co_await account.deleteConversation(std::move(id));
    else
        co_await account.deleteTask(std::move(id));
}

} // namespace keldra
