#pragma once

#include "CacheManager.h"

#include <QString>

#include <memory>

namespace keldra {

// Hands out the one CacheManager of the process. Main-thread confined: opening the store happens
// inside one call, so at most one manager is ever being made.
class CacheManagerProvider {
public:
    // A provider whose managers open their store in the given folder.
    explicit CacheManagerProvider(QString folder, const Clock& clock = Clock::system());

    // Made on first use with the application-support root; lives as long as the process.
    static CacheManagerProvider& shared();

    // A preferred manager replaces the current one and is returned. Otherwise the current manager,
    // or a newly opened one; when opening fails the error is dropped and none is returned, so the
    // next call tries again.
    std::shared_ptr<CacheManager> manager(std::shared_ptr<CacheManager> preferred = nullptr);

private:
    QString folder_;
    const Clock& clock_;
    std::shared_ptr<CacheManager> manager_;
};

} // namespace keldra
