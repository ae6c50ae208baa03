// The memory's potential actions. Placeholder bodies until built: each does the least its callers
// rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

std::shared_ptr<PotentialActionsModel> MemoryDetailViewModel::makePotentialActions()
{
    return nullptr;
}

} // namespace keldra
