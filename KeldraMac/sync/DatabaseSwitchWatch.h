#pragma once

#include <QMetaObject>

#include <functional>
#include <memory>

namespace keldra {

class AppDatabase;
class ShapeSyncManager;

// Calls `ended` once, as soon as the manager stops holding `database`. Sign-out drops the
// database before its pool closes, so an observation ended here never meets the closed pool.
// Does not keep the database alive; disconnects when destroyed. Main thread only.
class DatabaseSwitchWatch {
public:
    DatabaseSwitchWatch(ShapeSyncManager& manager, const std::shared_ptr<AppDatabase>& database,
                        std::function<void()> ended);
    ~DatabaseSwitchWatch();
    DatabaseSwitchWatch(const DatabaseSwitchWatch&) = delete;
    DatabaseSwitchWatch& operator=(const DatabaseSwitchWatch&) = delete;

private:
    QMetaObject::Connection connection_;
};

} // namespace keldra
