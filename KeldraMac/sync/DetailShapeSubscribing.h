#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace keldra {

class ShapeSyncManager;

// What a screen model needs of one row's detail sync: start it (with a call once it has caught up,
// at once when it already has), stop it, have one detail version fetched afresh, and forget that
// request. Main thread only.
class DetailShapeSubscribing {
public:
    virtual ~DetailShapeSubscribing() = default;

    virtual void startDetailSync(const QString& table, const QString& column, const QString& value,
                                 std::function<void()> onCaughtUp) = 0;
    virtual void stopDetailSync(const QString& table, const QString& column, const QString& value) = 0;
    // Restarts the row's sync once per version asked for.
    virtual void requestDetailRefetch(const QString& table, const QString& column, const QString& value,
                                      const QString& version) = 0;
    virtual void clearDetailRefetch(const QString& table, const QString& column, const QString& value) = 0;

    // The account's shape syncs; does nothing once the manager is gone.
    static std::shared_ptr<DetailShapeSubscribing> over(ShapeSyncManager& manager);
};

} // namespace keldra
