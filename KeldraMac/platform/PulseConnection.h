#pragma once

#include <QString>

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <functional>
#include <memory>

namespace keldra {

// One connection to the session's PulseAudio server (PULSE_SERVER and the usual client settings
// are honoured), served by its own threaded main loop. Everything that touches the context holds
// the loop's Lock; the loop thread runs every callback with it held, so callbacks must not take
// it again, and they wake a waiting caller with signal().
class PulseConnection {
public:
    // Holds the loop's lock while alive. Never on the loop thread itself.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    using EventHandler = std::function<void(pa_subscription_event_type_t type, std::uint32_t index)>;

    // Connects and waits until the context is ready; none when no server answers in time.
    static std::unique_ptr<PulseConnection> connect(const QString& clientName,
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Disconnects and stops the loop thread; no callback runs after it returns.
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    // The context is still connected (it fails when the server goes away).
    bool isReady() const;

    // With the Lock held: waits until the operation is done, then releases it. False for a null
    // operation (the request could not be sent). The operation's callback must call signal();
    // operationDone does only that, for requests whose answer is just success.
    bool wait(pa_operation* operation) const;
    // Waits until the predicate holds, the context fails, or the timeout passes; with the Lock held.
    bool waitUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
    // From a callback on the loop thread: wakes the caller blocked in wait() or waitUntil().
    void signal() const;

    // Subscribes to server events; the handler runs on the loop thread. Replaces an earlier one.
    bool subscribe(pa_subscription_mask_t mask, EventHandler handler);

    static void operationDone(pa_context* context, int success, void* userdata);

private:
    PulseConnection() = default;

    static void contextStateChanged(pa_context* context, void* userdata);
    static void subscriptionEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                                  void* userdata);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    EventHandler eventHandler_;
};

} // namespace keldra
