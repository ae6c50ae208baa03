#include "ActionGateReturns.h"

namespace keldra {

ActionGateReturns& ActionGateReturns::shared()
{
    static ActionGateReturns* const hub = new ActionGateReturns();
    return *hub;
}

} // namespace keldra
