// Note improvement. Placeholder bodies until built: each does the least its callers rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::improveNotes(QString)
{
    co_return std::nullopt;
}

QString MemoryDetailViewModel::improveOutcomeMessage(const std::optional<QString>&)
{
    return {};
}

} // namespace keldra
