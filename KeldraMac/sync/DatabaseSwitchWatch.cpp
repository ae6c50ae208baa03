#include "sync/DatabaseSwitchWatch.h"

#include "sync/ShapeSyncManager.h"

namespace keldra {

DatabaseSwitchWatch::DatabaseSwitchWatch(ShapeSyncManager& manager, const std::shared_ptr<AppDatabase>& database,
                                         std::function<void()> ended)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(ended));
    connection_ = QObject::connect(&manager, &ShapeSyncManager::databaseChanged, &manager,
                                   [&manager, held = database.get(), pending] {
                                       if (manager.database().get() == held || !*pending)
                                           return;
                                       std::exchange(*pending, nullptr)();
                                   });
}

DatabaseSwitchWatch::~DatabaseSwitchWatch()
{
    QObject::disconnect(connection_);
}

} // namespace keldra
