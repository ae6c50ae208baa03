/*
 * Creates the one center on first use; it is never deleted, so it stays usable during exit.
 */
#include "NotificationCenter.h"

namespace keldra {

NotificationCenter& NotificationCenter::shared()
{
    static auto* center = new NotificationCenter;
    return *center;
}

} // namespace keldra
