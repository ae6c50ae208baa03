#pragma once

#include "platform/CaptureClock.h"
#include "platform/PulseConnection.h"

#include <QString>

#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace keldra {

// One record stream of a PulseAudio source, in 32-bit float interleaved frames. The loop thread's
// read callback copies what the server sends into a ring allocated up front, never allocating,
// locking or waiting; a worker thread of the stream's own drains the ring and hands each buffer,
// with the host time of its first frame, to the deliver callback. Single use: start() once,
// stop() (or destruction) once.
class PulseRecordStream {
public:
    struct Format {
        double sampleRate = 0;
        std::uint32_t channelCount = 0;
        bool operator==(const Format&) const = default;
    };

    // A source as the server describes it.
    struct Source {
        QString name;
        Format format;
    };

    // A buffer of frames as the worker hands it over. hostTime is steady_clock nanoseconds of the
    // first frame (the capture time: now less the stream's latency), 0 when the server gave none.
    struct Buffer {
        const float* samples = nullptr;
        std::int64_t frames = 0;
        Format format;
        std::uint64_t hostTime = 0;
    };

    // Totals the owner keeps across streams; written on the loop thread only.
    struct Counters {
        std::atomic<std::int64_t> blocks{0};
        std::atomic<std::int64_t> dropped{0};          // the ring had no room
        std::atomic<std::int64_t> invalidHostTimes{0};
        std::atomic<std::int64_t> sampleTimeJumps{0};  // holes: frames never seen
    };

    // Why the stream stopped hearing its source, told on the loop thread.
    enum class Event { failed, suspended, formatChanged };

    struct Options {
        QString sourceName;
        Format format;
        // Kill the stream when its source goes away instead of letting the server move it.
        bool dontMove = false;
        // Wished size of the server's fragments; 0 leaves it to the server.
        std::int64_t blockFrames = 0;
        double ringSeconds = 4;
        // Only what the sink whose monitor sourceName names plays for other programs: each of its
        // sink inputs but this process's, followed as they come and go, each through a monitor
        // stream of its own, mixed on the clock of the monitor stream itself, whose frames (ours
        // among them) are not kept.
        bool othersOnly = false;
    };

    using Deliver = std::function<void(const Buffer&)>;
    using EventHandler = std::function<void(Event)>;

    // The named source ("@DEFAULT_SOURCE@" names the default one); none when the server has none.
    static std::optional<Source> source(PulseConnection& connection, const QString& name);
    // The monitor of the default sink; none without a default sink.
    static std::optional<Source> defaultSinkMonitor(PulseConnection& connection);

    PulseRecordStream(PulseConnection& connection, Options options, Counters& counters, Deliver deliver,
                      EventHandler onEvent = {});
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Connects and waits until the stream records; false with the server's reason otherwise.
    bool start(QString* error = nullptr);
    // Pauses or resumes the capture; false when the server refused.
    bool setCorked(bool corked);
    bool isRecording() const;
    const Options& options() const { return options_; }

    // Detaches the stream under the loop's lock, then ends the worker: no deliver call runs or
    // will run once it returns. Never from a deliver callback.
    void stop();

private:
    class Ring;
    class Mix;

    static void streamStateChanged(pa_stream* stream, void* userdata);
    static void streamReadable(pa_stream* stream, std::size_t bytes, void* userdata);
    static void streamSuspended(pa_stream* stream, void* userdata);
    static void sourceInfoArrived(pa_context* context, const pa_source_info* info, int eol, void* userdata);

    void readAvailable();
    // The server's estimate of when the block that arrived `now` was captured; 0 when it has none.
    std::uint64_t captureHostTime(std::uint64_t now) const;
    static std::uint64_t steadyNow();
    void serverEvent(pa_subscription_event_type_t type, std::uint32_t index);
    void sourceChanged(pa_subscription_event_type_t type, std::uint32_t index);
    void report(Event event);
    void detach();
    void drainLoop();

    PulseConnection& connection_;
    const Options options_;
    Counters& counters_;
    const Deliver deliver_;
    const EventHandler onEvent_;
    std::unique_ptr<Ring> ring_;
    std::unique_ptr<Mix> mix_; // with othersOnly; the loop thread's once started

    pa_stream* stream_ = nullptr;        // under the loop's lock
    pa_operation* sourceQuery_ = nullptr; // under the loop's lock
    std::atomic<bool> corked_{false};
    bool started_ = false;                // under the loop's lock
    CaptureClock clock_{options_.format.sampleRate}; // loop thread, or under the loop's lock
    std::atomic<bool> reported_{false};

    std::thread worker_;
    std::atomic<std::uint32_t> wakeups_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace keldra
