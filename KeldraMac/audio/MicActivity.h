#pragma once

#include <mutex>
#include <optional>

namespace keldra {

// When the microphone last delivered a buffer, and last delivered one with signal, in seconds of
// system uptime. Written by the microphone's capture path, read by its watchdog.
class MicActivity {
public:
    struct Reading {
        double lastBufferAt = 0;
        std::optional<double> lastSignalAt;
    };

    // At each start: a buffer "now", no signal yet.
    void reset(double now);
    void noteBuffer(double now, float level);
    void setLastBufferAt(double now);
    // Both times from one moment.
    Reading read() const;

private:
    mutable std::mutex lock_;
    Reading reading_;
};

} // namespace keldra
