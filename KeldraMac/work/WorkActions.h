#pragma once

#include "work/WorkTarget.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppDatabase;

// Changes work locally first, so the list shows it at once, then on the backend; a refusal puts
// the local rows back and gives one sentence for the user. Each operation gives nothing on success
// and never throws.
class WorkActions {
public:
    WorkActions(std::shared_ptr<APIClient> api, std::shared_ptr<AppDatabase> database);

    // Favourites or unfavourites the target's asset.
    QCoro::Task<std::optional<QString>> toggleFavorite(WorkTarget target) const;
    // Archives the chosen document, or every document of the row that is neither archived nor sent.
    QCoro::Task<std::optional<QString>> archive(WorkTarget target) const;
    // Brings back the chosen document, or every archived document of the row.
    QCoro::Task<std::optional<QString>> unarchive(WorkTarget target) const;
    // Moves the target's asset to the Trash; the local row is marked only after the backend agreed.
    QCoro::Task<std::optional<QString>> moveToTrash(WorkTarget target) const;

    // The backend's own words for a 409: its payload message, else a JSON "error" text; nothing
    // for any other failure.
    static std::optional<QString> conflictMessage(const std::exception_ptr& error);

private:
    using DraftStates = std::map<QString, std::optional<QString>>;

    QCoro::Task<void> writeFavorite(QString assetId, bool isFavorite) const;
    QCoro::Task<void> writeDraftStates(DraftStates states) const;
    // Sends one change per asset; the ids refused come back with the first refusal.
    QCoro::Task<std::pair<QStringList, std::exception_ptr>> sendEach(QStringList ids, bool archive) const;

    std::shared_ptr<APIClient> api_;
    std::shared_ptr<AppDatabase> database_;
};

} // namespace keldra
