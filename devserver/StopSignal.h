#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace keldra::devserver {

// Lets the server's pauses (scripted delays, gaps in event streams) end at once when it stops.
class StopSignal {
public:
    // Waits for the duration; false when the server stopped meanwhile.
    bool waitFor(std::chrono::milliseconds duration);
    void raise();
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

} // namespace keldra::devserver
