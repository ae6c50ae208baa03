/*
 * Turns server events into change checks: the listener filters them by kind on the server's thread
 * and queues recheck() to the thread of context_, where both callbacks run.
 */
#include "PulseWatcher.h"

#include "platform/PulseServer.h"

namespace keldra {

PulseWatcher::PulseWatcher(std::shared_ptr<PulseServer> server, pa_subscription_mask_t kinds,
                           std::function<bool()> changed, std::function<void()> onChange)
    : server_(std::move(server))
    , changed_(std::move(changed))
    , onChange_(std::move(onChange))
{
    if (!server_)
        return;
    listenerKey_ = server_->addListener([this, kinds](pa_subscription_event_type_t type, std::uint32_t) {
        // The facility is a number while kinds has one bit for each: a source event, facility 1,
        // matches mask bit 2.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (!(kinds & (1u << facility)))
            return;
        QMetaObject::invokeMethod(&context_, [this] { recheck(); }, Qt::QueuedConnection);
    });
}

PulseWatcher::~PulseWatcher()
{
    // Runs before the members are destroyed, so the listener is unregistered while context_ still
    // exists.
    if (server_)
        server_->removeListener(listenerKey_);
}

void PulseWatcher::recheck()
{
    if (changed_() && onChange_)
        onChange_();
}

} // namespace keldra
