#include "CacheManagerProvider.h"

namespace keldra {

CacheManagerProvider::CacheManagerProvider(QString folder, const Clock& clock) : folder_(std::move(folder)), clock_(clock)
{
}

CacheManagerProvider& CacheManagerProvider::shared()
{
    static CacheManagerProvider provider(CacheManager::defaultFolder());
    return provider;
}

std::shared_ptr<CacheManager> CacheManagerProvider::manager(std::shared_ptr<CacheManager> preferred)
{
    if (preferred) {
        manager_ = std::move(preferred);
        return manager_;
    }
    if (!manager_) {
        try {
            manager_ = std::make_shared<CacheManager>(folder_, clock_);
        } catch (const std::exception&) {
            // Every caller runs without the cache until a later call manages to open it.
        }
    }
    return manager_;
}

} // namespace keldra
