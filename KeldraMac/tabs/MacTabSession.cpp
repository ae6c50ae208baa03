/*
 * Holds one tab's section, item, home list scope and lifecycle, and signals each change after
 * storing it, so a slot reads the new value. Setters ignore equal values. Disposed is final:
 * activate(), deactivate() and retarget() leave such a session as it is.
 */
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

void MacTabSession::setHomeThreadScope(MacThreadScope scope)
{
    if (scope == homeThreadScope_)
        return;
    homeThreadScope_ = scope;
    emit homeThreadScopeChanged();
}

void MacTabSession::setLifecycle(Lifecycle lifecycle)
{
    if (lifecycle == lifecycle_)
        return;
    lifecycle_ = lifecycle;
    emit lifecycleChanged();
}

void MacTabSession::activate()
{
    if (lifecycle_ != Lifecycle::disposed)
        setLifecycle(Lifecycle::active);
}

void MacTabSession::deactivate()
{
    if (lifecycle_ == Lifecycle::active)
        setLifecycle(Lifecycle::inactive);
}

void MacTabSession::retarget(MacSection section, std::optional<QString> itemId)
{
    if (lifecycle_ == Lifecycle::disposed || (section == section_ && itemId == itemId_))
        return;
    if (section != section_) {
        // Section, item and router change in that order, so a slot directly connected to
        // sectionChanged still reads the old item. Going from home to read with the same item
        // emits sectionChanged alone, yet the router is still reset.
        section_ = section;
        emit sectionChanged();
    }
    setItemId(std::move(itemId));
    taskFlowRouter_.reset();
}

void MacTabSession::closeAndFlush()
{
    if (lifecycle_ != Lifecycle::disposed)
        end();
}

void MacTabSession::dispose()
{
    if (lifecycle_ != Lifecycle::disposed)
        end();
}

void MacTabSession::end()
{
    // Thread models go first, before lifecycleChanged announces the end.
    releaseThreadViewModels();
    setLifecycle(Lifecycle::disposed);
}

} // namespace keldra
