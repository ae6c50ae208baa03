#pragma once

#include "core/MacSection.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// The detail toolbar's commands on the item a tab shows: a conversation of the home section or a
// task. Holds only the shared client.
class DetailItemCommands {
public:
    explicit DetailItemCommands(std::shared_ptr<APIClient> client);

    // The sections whose items these commands serve.
    static bool serves(MacSection section);

    QCoro::Task<void> setConversationFavorite(QString id, bool isFavorite) const;
    QCoro::Task<void> moveToWorkspace(MacSection section, QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<void> moveToTrash(MacSection section, QString id) const;

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
