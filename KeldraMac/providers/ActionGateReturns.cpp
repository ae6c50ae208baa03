/*
 * Announces each return to its listeners and uses a count of open surfaces per task and action to
 * decide whether it also goes out as unclaimed.
 */
#include "ActionGateReturns.h"

namespace keldra {

ActionGateReturns& ActionGateReturns::shared()
{
    static ActionGateReturns* const hub = new ActionGateReturns();
    return *hub;
}

void ActionGateReturns::post(ActionGateReturn gateReturn)
{
    // Read before the first signal, because a listener may open or close a surface while handling
    // it and so change the answer.
    const bool awaited = isAwaited(gateReturn);
    emit actionGateReturned(gateReturn);
    if (!awaited)
        emit actionGateUnclaimed(gateReturn);
}

void ActionGateReturns::surfaceOpened(const QString& taskId, const std::optional<QString>& actionId)
{
    ++surfaces_[{taskId, actionId}];
}

void ActionGateReturns::surfaceClosed(const QString& taskId, const std::optional<QString>& actionId)
{
    const auto found = surfaces_.find({taskId, actionId});
    // With two surfaces open for one action, the first close leaves a count of 1 and the second
    // removes the entry, which isAwaited() relies on.
    if (found != surfaces_.end() && --found->second <= 0)
        surfaces_.erase(found);
}

bool ActionGateReturns::isAwaited(const ActionGateReturn& gateReturn) const
{
    return surfaces_.count({gateReturn.taskId(), gateReturn.actionId()}) > 0;
}

} // namespace keldra
