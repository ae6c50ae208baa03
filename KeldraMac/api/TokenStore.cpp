/*
 * Counts 299 seconds left as expiring, 300 as not.
 */
#include "TokenStore.h"

namespace keldra {

bool TokenStore::isExpiringSoon(const std::optional<Timestamp>& expiresAt, Timestamp now)
{
    return !expiresAt || *expiresAt - now < refreshMargin;
}

} // namespace keldra
