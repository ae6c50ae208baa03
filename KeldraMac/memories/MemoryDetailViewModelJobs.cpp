// Summary, transcript rebuild and deletion, followed through the row. Placeholder bodies until
// built: each does the least its callers rely on.

#include "memories/MemoryDetailViewModel.h"

namespace keldra {

QCoro::Task<void> MemoryDetailViewModel::summarize()
{
    co_return;
}

QCoro::Task<void> MemoryDetailViewModel::retranscribe(bool)
{
    co_return;
}

void MemoryDetailViewModel::cancelSummarize()
{
    setIsSummarizing(false);
}

void MemoryDetailViewModel::cancelRetranscribe()
{
    setIsRetranscribing(false);
}

QCoro::Task<void> MemoryDetailViewModel::deleteMemory()
{
    co_return;
}

std::optional<SummaryStaleness> MemoryDetailViewModel::summaryStaleness() const
{
    return std::nullopt;
}

QString MemoryDetailViewModel::retranscribeNoticeText(const std::optional<QString>&)
{
    return {};
}

void MemoryDetailViewModel::followRow(StatusHandler) {}

} // namespace keldra
