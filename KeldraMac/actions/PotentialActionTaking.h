#pragma once

#include "api/models/APIPotentialActions.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class PotentialActionsModel;

// Turning a memory's potential action into a task. Each returns the id of the task to open, or none
// when there is none (another take is pending, or the request failed, which leaves a sentence in the
// model's errorMessage). Never throws; main thread only. The model is held until the request ends.

// A task already made for the item, or taken here before, is answered without a request.
QCoro::Task<std::optional<QString>> takePotentialAction(APIPotentialActions::Item item,
                                                        std::shared_ptr<APIClient> apiClient,
                                                        std::shared_ptr<PotentialActionsModel> actions);

// Opens a Thread's recommended action; a suggestion without an action gives none.
QCoro::Task<std::optional<QString>> openThreadSuggestion(APIPotentialActions::ThreadSuggestion suggestion,
                                                         std::shared_ptr<APIClient> apiClient,
                                                         std::shared_ptr<PotentialActionsModel> actions);

} // namespace keldra
