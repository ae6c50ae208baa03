#include "sync/DetailShapeSubscribing.h"

#include "sync/ShapeSyncManager.h"

#include <QPointer>

namespace keldra {

namespace {

class ShapeSyncDetailSubscriber final : public DetailShapeSubscribing {
public:
    explicit ShapeSyncDetailSubscriber(ShapeSyncManager& manager) : manager_(&manager) {}

    void startDetailSync(const QString& table, const QString& column, const QString& value,
                         std::function<void()> onCaughtUp) override
    {
        if (manager_)
            manager_->startDetailSync(table, value, column, std::move(onCaughtUp));
    }

    void stopDetailSync(const QString& table, const QString& column, const QString& value) override
    {
        if (manager_)
            manager_->stopDetailSync(table, value, column);
    }

    void requestDetailRefetch(const QString& table, const QString& column, const QString& value,
                              const QString& version) override
    {
        if (manager_)
            manager_->forceDetailRefetch(table, value, version, column);
    }

    void clearDetailRefetch(const QString& table, const QString& column, const QString& value) override
    {
        if (manager_)
            manager_->clearForcedDetailRefetch(table, value, column);
    }

private:
    QPointer<ShapeSyncManager> manager_;
};

} // namespace

std::shared_ptr<DetailShapeSubscribing> DetailShapeSubscribing::over(ShapeSyncManager& manager)
{
    return std::make_shared<ShapeSyncDetailSubscriber>(manager);
}

} // namespace keldra
