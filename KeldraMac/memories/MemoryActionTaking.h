#pragma once

#include "api/models/APIPotentialActions.h"

#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace keldra {

class APIClient;
class PotentialActionsModel;

// A potential action the user tapped: an item of the meeting or a suggestion for one of their Threads.
using MemoryActionTap = std::variant<APIPotentialActions::Item, APIPotentialActions::ThreadSuggestion>;

// Takes the tapped action and returns the id of the task it became, or nothing when it was not taken
// (the reason, if any, is left in the model's error message).
QCoro::Task<std::optional<QString>> takeMemoryAction(MemoryActionTap tapped, std::shared_ptr<APIClient> apiClient,
                                                     std::shared_ptr<PotentialActionsModel> model);

} // namespace keldra
