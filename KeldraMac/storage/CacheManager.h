#pragma once

#include "BackgroundCacheActor.h"
#include "SerialQueue.h"
#include "api/models/BootstrapResponse.h"
#include "api/models/RecentItem.h"
#include "core/Clock.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// The front of the program-wide local model cache: the last bootstrap's profile and recents and
// copies of chat messages, in the one store file "default.store" of the application-support folder.
// It knows nothing of accounts; the sign-in state empties it when another account becomes active.
class CacheManager {
public:
    using Bootstrap = std::pair<BootstrapResponse::Profile, std::vector<RecentItem>>;

    // Creates the folder when missing and opens the store in it. Throws DatabaseError when either
    // fails; nothing is deleted and no other store is tried.
    explicit CacheManager(const QString& applicationSupportFolder, const Clock& clock = Clock::system());

    // The program's application-support root.
    static QString defaultFolder();
    static constexpr const char* storeFileName = "default.store";

    BackgroundCacheActor& backgroundActor() { return *backgroundActor_; }

    // Stores the profile and recents as two JSON blobs; stores nothing when encoding fails.
    QCoro::Task<> saveBootstrap(BootstrapResponse::Profile profile, std::vector<RecentItem> recents);
    // The cached profile and recents, none when nothing is cached or a blob cannot be read.
    QCoro::Task<std::optional<Bootstrap>> loadBootstrap();

private:
    std::unique_ptr<BackgroundCacheActor> backgroundActor_;
    // JSON work stays off the caller's thread.
    SerialQueue serializationQueue_;
};

} // namespace keldra
