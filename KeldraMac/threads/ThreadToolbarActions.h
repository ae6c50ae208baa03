#pragma once

#include "api/models/ThreadMove.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppState;
class ArchivedThreadsModel;
class ThreadDetailViewModel;
class ThreadsViewModel;

// What the Thread screen's toolbar does beyond its model: it keeps the shared lists and the tab in
// step with a move, steps to neighbours, copies the link and files the Thread in a workspace. The
// window's state and the shared lists outlive every screen, so work in flight may keep them.
class ThreadToolbarActions {
public:
    ThreadToolbarActions(AppState& state, ThreadsViewModel& threads, ArchivedThreadsModel& archived, QString threadId,
                         QString tabId);

    // Moves the Thread through its model, which shows the move at once and its failure in
    // moveError. Once the backend accepts, the list row takes the new section and the archived list
    // reloads. False without a client (signed out) or when refused. The work ends where it waits
    // once the model is gone (see Bound).
    QCoro::Task<bool> moveThread(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api,
                                 ThreadMove choice) const;
    // Archives as moveThread moves, then closes the tab while it still shows the Thread; the only
    // tab (or a recording's) turns into a Home tab instead.
    QCoro::Task<bool> archiveThread(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api) const;

    // The workspace of the Thread's list row; none when it has none or is not in the list.
    std::optional<QString> currentWorkspaceId() const;
    void selectWorkspace(std::optional<QString> workspaceId) const;
    // Puts the Thread's web address on the clipboard.
    void copyLink() const;

private:
    AppState& state_;
    ThreadsViewModel& threads_;
    ArchivedThreadsModel& archived_;
    QString threadId_;
    QString tabId_;
};

} // namespace keldra
