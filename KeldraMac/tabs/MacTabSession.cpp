#include "tabs/MacTabSession.h"

namespace keldra {

MacTabSession::MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                             QObject* parent)
    : QObject(parent)
    , tabId_(std::move(tabId))
    , section_(section)
    , itemId_(std::move(itemId))
    , lifecycle_(isActive ? Lifecycle::active : Lifecycle::inactive)
{
}

void MacTabSession::setItemId(std::optional<QString> itemId)
{
    if (itemId == itemId_)
        return;
    itemId_ = std::move(itemId);
    emit itemIdChanged();
}

void MacTabSession::dispose()
{
    if (lifecycle_ == Lifecycle::disposed)
        return;
    releaseThreadViewModels();
    lifecycle_ = Lifecycle::disposed;
    emit lifecycleChanged();
}

} // namespace keldra
