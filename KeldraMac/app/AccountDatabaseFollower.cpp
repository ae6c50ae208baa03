/*
 * Subscribes to the shape sync's database changes as soon as the model has its services, at once
 * or after the first depsChanged.
 */
#include "app/AccountDatabaseFollower.h"

#include "app/AppDependencies.h"
#include "app/AppModel.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

void followAccountDatabases(AppModel& model,
                            std::function<void(std::shared_ptr<AppDatabase>, std::shared_ptr<APIClient>)> opened)
{
    const auto follow = [&model, opened = std::move(opened)] {
        const std::optional<AppDependencies>& deps = model.deps();
        if (!deps)
            return;
        ShapeSyncManager* sync = deps->shapeSyncManager().get();
        // A null database calls nothing, so `opened` hears of openings but not of closings.
        const auto openedNow = [sync, client = deps->apiClient(), opened] {
            if (std::shared_ptr<AppDatabase> database = sync->database())
                opened(std::move(database), client);
        };
        QObject::connect(sync, &ShapeSyncManager::databaseChanged, sync, openedNow);
        // The signal covers later databases only; one already open needs this direct call.
        openedNow();
    };
    if (model.deps())
        follow();
    else
        QObject::connect(&model, &AppModel::depsChanged, &model, follow, Qt::SingleShotConnection);
}

} // namespace keldra
