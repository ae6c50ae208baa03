#include "memories/MemoryActionTaking.h"

#include "actions/PotentialActionsModel.h"

namespace keldra {

// The one place the memory screen hands a tapped action to the actions area's take operations;
// until they are linked in, nothing is taken.
QCoro::Task<std::optional<QString>> takeMemoryAction(MemoryActionTap tapped, std::shared_ptr<APIClient> apiClient,
                                                     std::shared_ptr<PotentialActionsModel> model)
{
    Q_UNUSED(tapped);
    Q_UNUSED(apiClient);
    Q_UNUSED(model);
    co_return std::nullopt;
}

} // namespace keldra
