#include "PulseConnection.h"

#include <pulse/subscribe.h>
#include <pulse/timeval.h>

namespace keldra {

PulseConnection::Lock::Lock(const PulseConnection& connection) : mainloop_(connection.mainloop_)
{
    pa_threaded_mainloop_lock(mainloop_);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(mainloop_);
}

std::unique_ptr<PulseConnection> PulseConnection::connect(const QString& clientName, std::chrono::milliseconds timeout)
{
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    connection->mainloop_ = pa_threaded_mainloop_new();
    if (!connection->mainloop_)
        return nullptr;
    connection->context_ =
        pa_context_new(pa_threaded_mainloop_get_api(connection->mainloop_), clientName.toUtf8().constData());
    if (!connection->context_)
        return nullptr;
    pa_context_set_state_callback(connection->context_, &PulseConnection::contextStateChanged, connection.get());
    if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(connection->mainloop_) < 0)
        return nullptr;
    Lock lock(*connection);
    const bool ready = connection->waitUntil(
        [context = connection->context_] { return pa_context_get_state(context) == PA_CONTEXT_READY; }, timeout);
    return ready ? std::move(connection) : nullptr;
}

PulseConnection::~PulseConnection()
{
    if (context_) {
        if (mainloop_) {
            Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        }
    }
    if (mainloop_)
        pa_threaded_mainloop_stop(mainloop_);
    if (context_)
        pa_context_unref(context_);
    if (mainloop_)
        pa_threaded_mainloop_free(mainloop_);
}

bool PulseConnection::isReady() const
{
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::wait(pa_operation* operation) const
{
    if (!operation)
        return false;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && isReady())
        pa_threaded_mainloop_wait(mainloop_);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

bool PulseConnection::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) const
{
    // The loop has no timed wait: a timer event on the loop wakes the waiter when time is up.
    struct Deadline {
        const PulseConnection* connection;
        bool passed = false;
    } deadline{this};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(timeout.count()) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            auto* d = static_cast<Deadline*>(userdata);
            d->passed = true;
            d->connection->signal();
        },
        &deadline);
    bool held = predicate();
    while (!held && !deadline.passed) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            break;
        pa_threaded_mainloop_wait(mainloop_);
        held = predicate();
    }
    api->time_free(timer);
    return held;
}

void PulseConnection::signal() const
{
    pa_threaded_mainloop_signal(mainloop_, 0);
}

bool PulseConnection::subscribe(pa_subscription_mask_t mask, EventHandler handler)
{
    Lock lock(*this);
    eventHandler_ = std::move(handler);
    pa_context_set_subscribe_callback(context_, &PulseConnection::subscriptionEvent, this);
    return wait(pa_context_subscribe(context_, mask, &PulseConnection::operationDone, this));
}

void PulseConnection::operationDone(pa_context*, int, void* userdata)
{
    static_cast<PulseConnection*>(userdata)->signal();
}

void PulseConnection::contextStateChanged(pa_context*, void* userdata)
{
    static_cast<PulseConnection*>(userdata)->signal();
}

void PulseConnection::subscriptionEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index,
                                        void* userdata)
{
    auto* connection = static_cast<PulseConnection*>(userdata);
    if (connection->eventHandler_)
        connection->eventHandler_(type, index);
}

} // namespace keldra
