#pragma once

#include "api/models/CreateAssetRequest.h"
#include "search/LauncherDeliverable.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

class AppState;

// New items made on the backend and opened in a tab of the window's state, through the services its
// account holds. A task returns whether it was created and shown; documents and notebooks are made
// in the background and fail silently.
namespace new_items {

QCoro::Task<bool> createTask(AppState& state, QString title, LauncherDeliverable deliverable);
void createNewDocument(AppState& state, std::optional<TaskActionType> kind);
void createNewNotebook(AppState& state);
void createAsset(AppState& state, CreateAssetRequest request);

} // namespace new_items

} // namespace keldra
