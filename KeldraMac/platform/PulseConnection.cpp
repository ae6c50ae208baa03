/*
 * Runs a PulseAudio context on the library's own loop thread and lets other threads wait for its
 * results. Callers hold Lock while touching the context; waiting releases it so the loop can work,
 * and the callbacks call signal() to wake the waiter, which then checks its condition again.
 * connect builds the loop and context, starts the thread and returns a connection only once the
 * context is ready.
 */
#include "PulseConnection.h"

#include "platform/PulseLibrary.h"

namespace keldra {

// Must not be taken on the loop's own thread, so never from a callback, where the loop already
// holds it.
PulseConnection::Lock::Lock(const PulseConnection& connection) : mainloop_(connection.mainloop_)
{
    pulse::api().pa_threaded_mainloop_lock(mainloop_);
}

PulseConnection::Lock::~Lock()
{
    pulse::api().pa_threaded_mainloop_unlock(mainloop_);
}

std::unique_ptr<PulseConnection> PulseConnection::connect(const QString& clientName, std::chrono::milliseconds timeout)
{
    // Without the library there is no server to reach, as when none runs.
    if (!pulse::load())
        return nullptr;
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    connection->mainloop_ = pulse::api().pa_threaded_mainloop_new();
    if (!connection->mainloop_)
        return nullptr;
    connection->context_ =
        pulse::api().pa_context_new(pulse::api().pa_threaded_mainloop_get_api(connection->mainloop_), clientName.toUtf8().constData());
    if (!connection->context_)
        return nullptr;
    // Set before connecting and before the thread starts, so no change of state goes by without a
    // wake-up.
    pulse::api().pa_context_set_state_callback(connection->context_, &PulseConnection::contextStateChanged, connection.get());
    if (pulse::api().pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pulse::api().pa_threaded_mainloop_start(connection->mainloop_) < 0)
        return nullptr;
    // Declared after the connection, so it is released first on return. If the context never
    // became ready, the destructor that follows stops the loop, which must not be done with the
    // lock held.
    Lock lock(*connection);
    const bool ready = connection->waitUntil(
        [context = connection->context_] { return pulse::api().pa_context_get_state(context) == PA_CONTEXT_READY; }, timeout);
    return ready ? std::move(connection) : nullptr;
}

PulseConnection::~PulseConnection()
{
    if (context_) {
        if (mainloop_) {
            Lock lock(*this);
            // Callbacks are cleared before the disconnect, which changes the state and would
            // otherwise call into an object being destroyed.
            pulse::api().pa_context_set_state_callback(context_, nullptr, nullptr);
            pulse::api().pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pulse::api().pa_context_disconnect(context_);
        }
    }
    // Stopping joins the loop thread, so it happens outside the lock. The context goes next, while
    // the loop it was built on still exists.
    if (mainloop_)
        pulse::api().pa_threaded_mainloop_stop(mainloop_);
    if (context_)
        pulse::api().pa_context_unref(context_);
    if (mainloop_)
        pulse::api().pa_threaded_mainloop_free(mainloop_);
}

bool PulseConnection::isReady() const
{
    return pulse::api().pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Call with the lock held. Takes over the caller's reference to the operation and releases it; a
// null operation, one that failed to start, counts as not done.
bool PulseConnection::wait(pa_operation* operation) const
{
    if (!operation)
        return false;
    // Any signal wakes this wait, so the state is read again each time. A lost context ends it
    // too, since the reply might never come.
    while (pulse::api().pa_operation_get_state(operation) == PA_OPERATION_RUNNING && isReady())
        pulse::api().pa_threaded_mainloop_wait(mainloop_);
    const bool done = pulse::api().pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pulse::api().pa_operation_unref(operation);
    return done;
}

bool PulseConnection::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) const
{
    // The loop has no timed wait: a timer event on the loop wakes the waiter when time is up.
    struct Deadline {
        const PulseConnection* connection;
        bool passed = false;
    } deadline{this};
    pa_mainloop_api* api = pulse::api().pa_threaded_mainloop_get_api(mainloop_);
    timeval when{};
    // The timer takes an absolute wall-clock time in microseconds: a timeout of 250 ms is now plus
    // 250 * 1000 = 250,000.
    pulse::api().pa_timeval_add(pulse::api().pa_gettimeofday(&when), pa_usec_t(timeout.count()) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            auto* d = static_cast<Deadline*>(userdata);
            d->passed = true;
            d->connection->signal();
        },
        &deadline);
    // Tested once before waiting, because a condition that already holds may bring no further
    // signal.
    bool held = predicate();
    while (!held && !deadline.passed) {
        const pa_context_state_t state = pulse::api().pa_context_get_state(context_);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            break;
        pulse::api().pa_threaded_mainloop_wait(mainloop_);
        held = predicate();
    }
    // Freed while the lock is still held, so the timer cannot fire later and write to a deadline
    // that has left the stack.
    api->time_free(timer);
    return held;
}

void PulseConnection::signal() const
{
    pulse::api().pa_threaded_mainloop_signal(mainloop_, 0);
}

bool PulseConnection::subscribe(pa_subscription_mask_t mask, EventHandler handler)
{
    Lock lock(*this);
    // Stored under the lock and before the callback is installed, so the loop thread never sees a
    // half-replaced handler.
    eventHandler_ = std::move(handler);
    pulse::api().pa_context_set_subscribe_callback(context_, &PulseConnection::subscriptionEvent, this);
    return wait(pulse::api().pa_context_subscribe(context_, mask, &PulseConnection::operationDone, this));
}

void PulseConnection::operationDone(pa_context*, int, void* userdata)
{
    static_cast<PulseConnection*>(userdata)->signal();
}

void PulseConnection::contextStateChanged(pa_context*, void* userdata)
{
    static_cast<PulseConnection*>(userdata)->signal();
}

// Runs on the loop thread with the loop's lock held, so the handler must neither take Lock nor
// wait here, and should return quickly.
void PulseConnection::subscriptionEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index,
                                        void* userdata)
{
    auto* connection = static_cast<PulseConnection*>(userdata);
    if (connection->eventHandler_)
        connection->eventHandler_(type, index);
}

} // namespace keldra
