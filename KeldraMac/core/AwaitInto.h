#pragma once

#include <QCoroTask>

#include <optional>

namespace keldra {

// Awaits a reply into a caller's slot, so that the step can be awaited through a Bound (which takes
// only steps without a result) and its failure kept with keepingFailure.
template <class T>
QCoro::Task<void> awaitInto(QCoro::Task<T> task, std::optional<T>& slot)
{
    slot.emplace(co_await std::move(task));
}

} // namespace keldra
