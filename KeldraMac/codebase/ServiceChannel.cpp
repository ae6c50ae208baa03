/*
 * Lets a coroutine await the child's exit status without blocking its thread.
 */
#include "codebase/ServiceChannel.h"

#include <QCoroFuture>

namespace keldra {

QCoro::Task<int> ServiceChannel::waitUntilExit() const
{
    co_return co_await exitStatus();
}

} // namespace keldra
