#pragma once

#include "audio/AudioHardware.h"

#include <QObject>

#include <pulse/subscribe.h>

#include <functional>
#include <memory>

namespace keldra {

class PulseServer;

// Listens to the server's events of some kinds and, on the main thread, asks `changed` whether
// what it watches changed; calls onChange when it did. Created and destroyed on the main thread;
// once destroyed, neither runs again. Without a server it stays silent.
class PulseWatcher : public AudioChangeWatcher {
public:
    PulseWatcher(std::shared_ptr<PulseServer> server, pa_subscription_mask_t kinds, std::function<bool()> changed,
                 std::function<void()> onChange);
    ~PulseWatcher() override;
    PulseWatcher(const PulseWatcher&) = delete;
    PulseWatcher& operator=(const PulseWatcher&) = delete;

private:
    void recheck();

    std::shared_ptr<PulseServer> server_;
    std::function<bool()> changed_;
    std::function<void()> onChange_;
    // The main-thread receiver of the loop thread's hops; its pending hops die with it.
    QObject context_;
    int listenerKey_ = 0;
};

} // namespace keldra
