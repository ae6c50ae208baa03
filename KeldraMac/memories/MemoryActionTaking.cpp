/*
 * Routes a tapped action by its variant alternative: a meeting item is taken, a Thread suggestion
 * is opened, and the task id or nothing that comes back is passed on. The tap is handed over by
 * move and not used afterwards.
 */
#include "memories/MemoryActionTaking.h"

#include "actions/PotentialActionTaking.h"
#include "actions/PotentialActionsModel.h"

namespace keldra {

QCoro::Task<std::optional<QString>> takeMemoryAction(MemoryActionTap tapped, std::shared_ptr<APIClient> apiClient,
                                                     std::shared_ptr<PotentialActionsModel> model)
{
    if (auto* item = std::get_if<APIPotentialActions::Item>(&tapped)) {
        auto taking = takePotentialAction(std::move(*item), std::move(apiClient), std::move(model));
        co_return co_await std::move(taking);
    }
    auto opening = openThreadSuggestion(std::get<APIPotentialActions::ThreadSuggestion>(std::move(tapped)),
                                        std::move(apiClient), std::move(model));
    co_return co_await std::move(opening);
}

} // namespace keldra
