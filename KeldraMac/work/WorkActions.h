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
    // Marks a shipped work item done: archived at once, put back when refused.
    QCoro::Task<std::optional<QString>> markDone(WorkTarget target) const;
    // Archives the chosen document, or the whole row by its root; the row's reply says which assets
    // the backend archived and whether it closed the task.
    QCoro::Task<std::optional<QString>> archive(WorkTarget target) const;
    // Brings back the chosen document, or the whole row; an empty row reply falls back to one call
    // per archived asset.
    QCoro::Task<std::optional<QString>> unarchive(WorkTarget target) const;
    // Puts the row's task back to to-do, and back to the status the row was built with when refused.
    QCoro::Task<std::optional<QString>> reopenTask(WorkTarget target) const;
    // Moves the target's asset to the Trash; the local row is marked only after the backend agreed.
    QCoro::Task<std::optional<QString>> moveToTrash(WorkTarget target) const;

    // The backend's own words for a 409: its payload message, else a JSON "error" text; nothing
    // for any other failure.
    static std::optional<QString> conflictMessage(const std::exception_ptr& error);

private:
    using DraftStates = std::map<QString, std::optional<QString>>;

    QCoro::Task<void> writeFavorite(QString assetId, bool isFavorite) const;
    QCoro::Task<void> writeDraftStates(DraftStates states) const;
    QCoro::Task<void> writeTaskStatus(QString taskId, QString status) const;
    // The row's own archive; its reply may leave some assets as they were.
    QCoro::Task<void> archiveRow(const WorkRow& row, DraftStates prior) const;
    QCoro::Task<std::optional<QString>> restoreRow(const WorkRow& row, QStringList ids, QString fallback) const;
    // Restores one asset at a time; the ids refused come back.
    QCoro::Task<QStringList> restoreEach(QStringList ids) const;
    const APIClient& client() const;

    std::shared_ptr<APIClient> api_;
    std::shared_ptr<AppDatabase> database_;
};

} // namespace keldra
