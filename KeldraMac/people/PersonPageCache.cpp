/*
 * Holds loaded pages in a map and checks their age only when one is read, against the clock
 * function passed to the constructor.
 */
#include "people/PersonPageCache.h"

#include "core/Clock.h"

namespace keldra {

PersonPageCache& PersonPageCache::shared()
{
    static PersonPageCache cache;
    return cache;
}

PersonPageCache::PersonPageCache()
    : PersonPageCache([] { return Clock::system().now(); })
{
}

PersonPageCache::PersonPageCache(Now now)
    : now_(std::move(now))
{
}

std::optional<PersonPageCache::Snapshot> PersonPageCache::snapshot(const QString& key)
{
    const auto found = snapshots_.find(key);
    if (found == snapshots_.end())
        return std::nullopt;
    // Inclusive: an entry 120 seconds old is still returned, one of 121 seconds is erased.
    if (now_() - found->second.at <= freshness)
        return found->second;
    snapshots_.erase(found);
    return std::nullopt;
}

void PersonPageCache::store(Snapshot snapshot, const QString& key)
{
    snapshots_.insert_or_assign(key, std::move(snapshot));
}

void PersonPageCache::reset()
{
    snapshots_.clear();
    ++epoch_;
}

} // namespace keldra
