// Operations whose full behaviour is still being built: each is replaced by its own file.

#include "recording/RecordingViewModel.h"

namespace keldra {

QCoro::Task<void> RecordingViewModel::insertOptimisticRecord()
{
    co_return;
}

void RecordingViewModel::beginCalendarMatch() {}

} // namespace keldra
