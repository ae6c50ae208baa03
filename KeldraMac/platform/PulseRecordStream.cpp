/*
 * Records one PulseAudio source and delivers time-stamped float blocks on a worker thread. The
 * loop thread's read callback stamps each fragment and pushes it into a lock-free ring; the worker
 * sleeps on an atomic counter, pops blocks and passes them to deliver_. When just other programs
 * are wanted, the main stream serves as a clock: its samples are ignored, and one monitor stream
 * per program is summed and pushed at its pace. Stream states and server events reach the owner as
 * a single report. Stopping unhooks the callbacks before it ends the worker.
 */
#include "platform/PulseRecordStream.h"

#include "platform/PulseLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace keldra {

// Blocks of float samples from the loop thread to the worker, in storage allocated at
// construction. A push copies or refuses; it never allocates, locks or waits.
class PulseRecordStream::Ring {
public:
    // One push. sampleCount counts floats over all channels, not frames; hostTime is in
    // steady-clock nanoseconds, 0 when unknown.
    struct Block {
        std::uint64_t hostTime = 0;
        std::size_t sampleCount = 0;
    };

    Ring(std::size_t sampleCapacity, std::size_t blockCapacity)
        : samples_(std::max<std::size_t>(sampleCapacity, 1)), blocks_(std::max<std::size_t>(blockCapacity, 1))
    {
    }

    std::size_t sampleCapacity() const { return samples_.size(); }

    // For the loop thread alone, as pop() is for the worker alone: with one writer and one reader,
    // each position has a single thread that stores it. A refused block leaves the ring untouched.
    bool push(const float* samples, std::size_t count, std::uint64_t hostTime)
    {
        const std::uint64_t blockWrite = blockWrite_.load(std::memory_order_relaxed);
        // Positions only grow and are reduced modulo the size on access, so the difference is the
        // fill level. The acquire pairs with pop()'s release: the worker has finished copying out
        // of a slot before it is overwritten.
        const std::uint64_t used = sampleWrite_ - sampleRead_.load(std::memory_order_acquire);
        if (blockWrite - blockRead_.load(std::memory_order_acquire) >= blocks_.size()
            || count > samples_.size() - used)
            return false;
        // A block may wrap: with 10 slots, position 8 and count 4, two samples go to slots 8 and 9
        // and two to slots 0 and 1.
        const std::size_t at = std::size_t(sampleWrite_ % samples_.size());
        const std::size_t first = std::min(count, samples_.size() - at);
        std::memcpy(samples_.data() + at, samples, first * sizeof(float));
        std::memcpy(samples_.data(), samples + first, (count - first) * sizeof(float));
        sampleWrite_ += count;
        blocks_[std::size_t(blockWrite % blocks_.size())] = Block{hostTime, count};
        // Publishes the block. The release must come after the samples and the Block entry are
        // written, since the worker reads both once it sees the new count.
        blockWrite_.store(blockWrite + 1, std::memory_order_release);
        return true;
    }

    // Takes the oldest block into `into` (room for the whole ring); false when empty.
    bool pop(float* into, Block& block)
    {
        const std::uint64_t blockRead = blockRead_.load(std::memory_order_relaxed);
        if (blockRead == blockWrite_.load(std::memory_order_acquire))
            return false;
        block = blocks_[std::size_t(blockRead % blocks_.size())];
        const std::uint64_t sampleRead = sampleRead_.load(std::memory_order_relaxed);
        const std::size_t at = std::size_t(sampleRead % samples_.size());
        const std::size_t first = std::min(block.sampleCount, samples_.size() - at);
        std::memcpy(into, samples_.data() + at, first * sizeof(float));
        std::memcpy(into + first, samples_.data(), (block.sampleCount - first) * sizeof(float));
        // Gives the space back to push(), so it must follow the copies above; stored earlier, the
        // loop thread could overwrite samples still being read.
        sampleRead_.store(sampleRead + block.sampleCount, std::memory_order_release);
        blockRead_.store(blockRead + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<float> samples_;
    std::vector<Block> blocks_;
    std::uint64_t sampleWrite_ = 0; // loop thread only
    std::atomic<std::uint64_t> sampleRead_{0};
    std::atomic<std::uint64_t> blockWrite_{0};
    std::atomic<std::uint64_t> blockRead_{0};
};

namespace {

// The record format and fragment size every stream of one PulseRecordStream asks for.
pa_sample_spec recordSpecOf(const PulseRecordStream::Options& options)
{
    return {PA_SAMPLE_FLOAT32LE, std::uint32_t(options.format.sampleRate), std::uint8_t(options.format.channelCount)};
}

// The fragment size is in bytes: 480 frames of 2 channels give 480 * 2 * 4 = 3840. The value -1
// leaves a size to the server, as it does for a blockFrames of 0.
pa_buffer_attr recordAttributesOf(const PulseRecordStream::Options& options)
{
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = options.blockFrames > 0
                              ? std::uint32_t(options.blockFrames * options.format.channelCount * sizeof(float))
                              : std::uint32_t(-1);
    return attributes;
}

} // namespace

// Other programs' playback on one sink, summed frame by frame into storage allocated up front: each
// sink input's monitor stream adds its frames at its own position on the clock that the sink's own
// monitor stream counts, and a clock read hands on what lies a short lag behind it, so a program's
// frames that come a little after the clock's still land where they belong. A program's stream
// that fell behind that lag or ran ahead of it (it paused, or started) starts again at the clock.
// Everything runs on the loop thread with its lock held; the read callbacks never allocate.
class PulseRecordStream::Mix {
public:
    // The sum holds one second, and the lag is a twentieth of one: at 48000 Hz, 48000 frames and
    // 2400 frames (50 ms). Reads the owner's options, so those must be set before a Mix is built.
    explicit Mix(PulseRecordStream& owner)
        : owner_(owner)
        , channels_(std::max<std::uint32_t>(owner.options_.format.channelCount, 1))
        , capacity_(std::max<std::int64_t>(std::int64_t(owner.options_.format.sampleRate), 1))
        , lag_(std::int64_t(owner.options_.format.sampleRate / 20))
        , sum_(std::size_t(capacity_) * channels_)
    {
    }

    // With the loop's lock: finds the sink and taps the programs already playing on it.
    bool start(QString& error)
    {
        // The answer goes into sink_, which keeps PA_INVALID_INDEX when the source is unknown or
        // is not a monitor; both end in the error below.
        PulseConnection& connection = owner_.connection_;
        connection.wait(pulse::api().pa_context_get_source_info_by_name(
            connection.context(), owner_.options_.sourceName.toUtf8().constData(),
            [](pa_context*, const pa_source_info* info, int, void* userdata) {
                auto* self = static_cast<Mix*>(userdata);
                if (info)
                    self->sink_ = info->monitor_of_sink;
                self->owner_.connection_.signal();
            },
            this));
        if (sink_ == PA_INVALID_INDEX) {
            error = QStringLiteral("the source is no output's monitor");
            return false;
        }
        // Needs sink_, which sinkInputArrived compares each program against. A program also
        // announced by an event meanwhile is not tapped twice, because the callback checks the
        // taps first.
        connection.wait(pulse::api().pa_context_get_sink_input_info_list(connection.context(), &Mix::sinkInputArrived, this));
        return true;
    }

    // With the loop's lock: ends every program's stream and every question in flight.
    void close()
    {
        // A cancelled operation no longer calls back, so no late answer reaches a Mix that is
        // gone.
        for (pa_operation* query : queries_) {
            pulse::api().pa_operation_cancel(query);
            pulse::api().pa_operation_unref(query);
        }
        queries_.clear();
        while (!taps_.empty())
            closeTap(taps_.back()->sinkInput);
    }

    void sinkInputChanged(pa_subscription_event_type_t type, std::uint32_t index)
    {
        // A removed sink input can no longer be asked about, so its tap is closed by index;
        // closeTap ignores an index that has none.
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            closeTap(index);
            return;
        }
        // New, or changed (it may have moved to another sink): asked what it is now.
        std::erase_if(queries_, [](pa_operation* query) {
            if (pulse::api().pa_operation_get_state(query) == PA_OPERATION_RUNNING)
                return false;
            pulse::api().pa_operation_unref(query);
            return true;
        });
        // Not waited for: this runs on the loop thread, which would have to deliver the answer
        // itself. The operation is kept so that close() can cancel it, and finished ones are
        // released above on the next event.
        if (pa_operation* query = pulse::api().pa_context_get_sink_input_info(owner_.connection_.context(), index,
                                                                              &Mix::sinkInputArrived, this))
            queries_.push_back(query);
    }

    // The clock lost frames: the programs' frames keep their places, handed on with the next read.
    void clockSkipped(std::int64_t frames) { clock_ += frames; }

    // The clock advanced by frames whose first was captured at hostTime; true when frames went on.
    bool clockRead(std::int64_t frames, std::uint64_t hostTime)
    {
        // The loop hands on all frames older than the lag, in one piece or split where the ring
        // wraps. At 48000 Hz with reads of 480 frames, five reads bring clock_ to 2400 and hand on
        // nothing; the sixth makes it 2880 and hands on frames 0 to 479.
        const double rate = owner_.options_.format.sampleRate;
        clock_ += frames;
        const std::uint64_t clockEnd = hostTime == 0 ? 0 : hostTime + std::uint64_t(double(frames) * 1e9 / rate);
        bool pushed = false;
        while (committed_ < clock_ - lag_) {
            const std::int64_t at = committed_ % capacity_;
            const std::int64_t count = std::min(clock_ - lag_ - committed_, capacity_ - at);
            // Counts back from the end of this read to the piece's first frame: in that sixth
            // read, 2880 frames or 60 ms before clockEnd. An unknown time stays 0.
            const std::uint64_t time =
                clockEnd == 0 ? 0 : clockEnd - std::uint64_t(double(clock_ - committed_) * 1e9 / rate);
            float* from = sum_.data() + std::size_t(at) * channels_;
            if (owner_.ring_->push(from, std::size_t(count) * channels_, time))
                pushed = true;
            else
                owner_.counters_.dropped.fetch_add(1, std::memory_order_relaxed);
            // Cleared even when the ring refused the piece: taps add to what is there, so old
            // sound would otherwise return a second later, on the next lap.
            std::fill(from, from + std::size_t(count) * channels_, 0.0f);
            committed_ += count;
        }
        return pushed;
    }

private:
    // One program's monitor stream. The stream's callback holds a plain pointer to it, so taps
    // live behind unique_ptr and keep their address when the vector grows.
    struct Tap {
        Mix* mix = nullptr;
        std::uint32_t sinkInput = PA_INVALID_INDEX;
        pa_stream* stream = nullptr;
        std::int64_t cursor = 0;
        bool placed = false;
    };

    // Answers both the list at start and the single questions after events. The final call carries
    // no info and a nonzero eol, and wakes the caller waiting in start(). Tapping follows the
    // program's present state, so one that moved to another sink loses its tap and one that moved
    // here gains it.
    static void sinkInputArrived(pa_context*, const pa_sink_input_info* info, int eol, void* userdata)
    {
        auto* self = static_cast<Mix*>(userdata);
        if (eol)
            self->owner_.connection_.signal();
        if (!info)
            return;
        const bool tapped = std::any_of(self->taps_.begin(), self->taps_.end(),
                                        [info](const auto& tap) { return tap->sinkInput == info->index; });
        const bool wanted = info->sink == self->sink_ && !isOurs(*info);
        if (wanted && !tapped)
            self->openTap(info->index);
        else if (!wanted && tapped)
            self->closeTap(info->index);
    }

    // Played by this process: its client's process id, which the server copies onto each stream.
    static bool isOurs(const pa_sink_input_info& info)
    {
        static const QByteArray ownPid = QByteArray::number(qint64(::getpid()));
        const char* pid = info.proplist ? pulse::api().pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID)
                                        : nullptr;
        // A stream without the property counts as another program's and is captured.
        return pid && ownPid == pid;
    }

    // On failure nothing is stored and the program is simply missing from the mix; a later change
    // event tries again.
    void openTap(std::uint32_t sinkInput)
    {
        const Options& options = owner_.options_;
        const pa_sample_spec spec = recordSpecOf(options);
        auto tap = std::make_unique<Tap>();
        tap->mix = this;
        tap->sinkInput = sinkInput;
        tap->stream = pulse::api().pa_stream_new(owner_.connection_.context(), "Keldra capture of a program", &spec,
                                                 nullptr);
        if (!tap->stream)
            return;
        // Has to come before the connect: it narrows the record stream from the whole sink's
        // monitor to this one sink input.
        pulse::api().pa_stream_set_monitor_stream(tap->stream, sinkInput);
        pulse::api().pa_stream_set_read_callback(tap->stream, &Mix::tapReadable, tap.get());
        const pa_buffer_attr attributes = recordAttributesOf(options);
        // DONT_MOVE keeps the tap on this sink's monitor; when the program itself moves,
        // sinkInputArrived closes the tap.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pulse::api().pa_stream_connect_record(tap->stream, options.sourceName.toUtf8().constData(), &attributes,
                                                  flags) < 0) {
            pulse::api().pa_stream_unref(tap->stream);
            return;
        }
        taps_.push_back(std::move(tap));
    }

    void closeTap(std::uint32_t sinkInput)
    {
        const auto found = std::find_if(taps_.begin(), taps_.end(),
                                        [sinkInput](const auto& tap) { return tap->sinkInput == sinkInput; });
        if (found == taps_.end())
            return;
        pa_stream* stream = (*found)->stream;
        // Unhooked first, because the callback's userdata is the Tap that the erase below
        // destroys.
        pulse::api().pa_stream_set_read_callback(stream, nullptr, nullptr);
        pulse::api().pa_stream_disconnect(stream);
        pulse::api().pa_stream_unref(stream);
        taps_.erase(found);
    }

    static void tapReadable(pa_stream*, std::size_t, void* userdata)
    {
        auto* tap = static_cast<Tap*>(userdata);
        tap->mix->add(*tap);
    }

    // Adds the readable fragments to the sum at the tap's own cursor, which counts frames on the
    // same scale as clock_ and committed_.
    void add(Tap& tap)
    {
        while (pulse::api().pa_stream_readable_size(tap.stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            // Zero bytes means nothing to read, and nothing to drop. Null data with a size is a
            // hole: the cursor moves past it below and those frames stay silent.
            if (pulse::api().pa_stream_peek(tap.stream, &data, &bytes) < 0 || bytes == 0)
                break;
            const auto frames = std::int64_t(bytes / sizeof(float) / channels_);
            // A cursor behind committed_ would write into frames already handed on, and one past
            // clock_ + lag_ would be heard late. With clock_ at 96000 and a lag of 2400, a cursor
            // from 93600 to 98400 is kept; outside that it restarts at 96000.
            if (!tap.placed || tap.cursor < committed_ || tap.cursor > clock_ + lag_) {
                tap.cursor = std::max(clock_, committed_);
                tap.placed = true;
            }
            if (data) {
                const auto* samples = static_cast<const float*>(data);
                // Stops one lap past committed_, where slots still hold frames not yet handed on.
                // The count can be negative after the clock skipped far ahead; then the loop adds
                // nothing.
                const std::int64_t count = std::min(frames, committed_ + capacity_ - tap.cursor);
                for (std::int64_t frame = 0; frame < count; ++frame) {
                    float* into = sum_.data() + std::size_t((tap.cursor + frame) % capacity_) * channels_;
                    for (std::uint32_t channel = 0; channel < channels_; ++channel)
                        into[channel] += samples[std::size_t(frame) * channels_ + channel];
                }
            }
            // Advances by the full fragment, also for frames cut off above, so the next fragment
            // keeps its place in time.
            tap.cursor += frames;
            pulse::api().pa_stream_drop(tap.stream);
        }
    }

    PulseRecordStream& owner_;
    const std::uint32_t channels_;
    const std::int64_t capacity_; // frames of sum_: a second
    const std::int64_t lag_;      // frames the clock runs ahead of what it hands on
    // Interleaved frames, with frame n at n % capacity_. Whatever lies outside the span from
    // committed_ to the furthest cursor is zero.
    std::vector<float> sum_;
    std::uint32_t sink_ = PA_INVALID_INDEX;
    std::int64_t clock_ = 0;      // frames the clock stream brought
    std::int64_t committed_ = 0;  // frames handed on
    std::vector<std::unique_ptr<Tap>> taps_;
    std::vector<pa_operation*> queries_;
};

namespace {

// A limit besides the sample capacity: push() refuses a block once this many are waiting, however
// small they are.
constexpr std::size_t recordRingBlocks = 1024;
constexpr pa_usec_t maximumCaptureLatency = 2 * PA_USEC_PER_SEC;

PulseRecordStream::Format recordFormatOf(const pa_sample_spec& spec)
{
    return {double(spec.rate), spec.channels};
}

// Lives on the stack of the function that asks, which waits for the answer before it returns.
// Carries the connection because the C callback gets just one pointer.
struct RecordSourceQuery {
    const PulseConnection* connection;
    std::optional<PulseRecordStream::Source> found;
};

} // namespace

// Takes the Lock itself, so it is not for the loop thread. The callback runs once with the info
// and once more without, and the second call leaves the result alone; an unknown name gives none.
std::optional<PulseRecordStream::Source> PulseRecordStream::source(PulseConnection& connection, const QString& name)
{
    RecordSourceQuery query{&connection, std::nullopt};
    PulseConnection::Lock lock(connection);
    connection.wait(pulse::api().pa_context_get_source_info_by_name(
        connection.context(), name.toUtf8().constData(),
        [](pa_context*, const pa_source_info* info, int, void* userdata) {
            auto* q = static_cast<RecordSourceQuery*>(userdata);
            if (info)
                q->found = Source{QString::fromUtf8(info->name), recordFormatOf(info->sample_spec)};
            q->connection->signal();
        },
        &query));
    return query.found;
}

std::optional<PulseRecordStream::Source> PulseRecordStream::defaultSinkMonitor(PulseConnection& connection)
{
    RecordSourceQuery query{&connection, std::nullopt};
    {
        // This scope ends the Lock before source() takes it again and waits: a wait has to let the
        // loop thread in, which an outer Lock would prevent.
        PulseConnection::Lock lock(connection);
        connection.wait(pulse::api().pa_context_get_sink_info_by_name(
            connection.context(), "@DEFAULT_SINK@",
            [](pa_context*, const pa_sink_info* info, int, void* userdata) {
                auto* q = static_cast<RecordSourceQuery*>(userdata);
                if (info && info->monitor_source_name)
                    q->found = Source{QString::fromUtf8(info->monitor_source_name), recordFormatOf(info->sample_spec)};
                q->connection->signal();
            },
            &query));
    }
    // The monitor's own description, in case it differs from its sink's.
    return query.found ? source(connection, query.found->name) : std::nullopt;
}

PulseRecordStream::PulseRecordStream(PulseConnection& connection, Options options, Counters& counters,
                                     Deliver deliver, EventHandler onEvent)
    : connection_(connection)
    , options_(std::move(options))
    , counters_(counters)
    , deliver_(std::move(deliver))
    , onEvent_(std::move(onEvent))
{
    // Floats for ringSeconds of sound: 48000 Hz, 2 channels and 2 seconds give 192000. The lower
    // bounds keep the size positive for an unusable format, which start() then refuses.
    const double samples = std::max(options_.format.sampleRate, 1.0) * std::max(options_.ringSeconds, 0.1)
                           * std::max<std::uint32_t>(options_.format.channelCount, 1);
    ring_ = std::make_unique<Ring>(std::size_t(std::ceil(samples)), recordRingBlocks);
    if (options_.othersOnly)
        mix_ = std::make_unique<Mix>(*this);
}

PulseRecordStream::~PulseRecordStream()
{
    stop();
}

// A failure can leave the worker running and the stream allocated; stop(), which the destructor
// also calls, clears up both.
bool PulseRecordStream::start(QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (options_.format.sampleRate < 1 || options_.format.channelCount < 1
        || options_.format.channelCount > PA_CHANNELS_MAX)
        return fail(QStringLiteral("the source has no usable format"));

    worker_ = std::thread([this] { drainLoop(); });
    // Asks just for the events somebody uses. Subscribing comes before the mix lists the playing
    // programs, so one that starts in between is in the list or announced by an event.
    const auto mask = pa_subscription_mask_t((onEvent_ ? PA_SUBSCRIPTION_MASK_SOURCE : 0)
                                             | (mix_ ? PA_SUBSCRIPTION_MASK_SINK_INPUT : 0));
    if (mask != PA_SUBSCRIPTION_MASK_NULL) {
        connection_.subscribe(mask, [this](pa_subscription_event_type_t type, std::uint32_t index) {
            serverEvent(type, index);
        });
    }

    PulseConnection::Lock lock(connection_);
    const pa_sample_spec spec = recordSpecOf(options_);
    stream_ = pulse::api().pa_stream_new(connection_.context(), "Keldra capture", &spec, nullptr);
    if (!stream_)
        return fail(QString::fromUtf8(pulse::api().pa_strerror(pulse::api().pa_context_errno(connection_.context()))));
    pulse::api().pa_stream_set_state_callback(stream_, &PulseRecordStream::streamStateChanged, this);
    pulse::api().pa_stream_set_read_callback(stream_, &PulseRecordStream::streamReadable, this);
    pulse::api().pa_stream_set_suspended_callback(stream_, &PulseRecordStream::streamSuspended, this);

    const pa_buffer_attr attributes = recordAttributesOf(options_);
    // The two timing flags keep latency figures coming and interpolated between updates;
    // captureHostTime() depends on them. ADJUST_LATENCY lets the source's own latency follow the
    // fragment size.
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (options_.dontMove)
        flags = pa_stream_flags_t(flags | PA_STREAM_DONT_MOVE);
    if (pulse::api().pa_stream_connect_record(stream_, options_.sourceName.toUtf8().constData(), &attributes, flags) < 0)
        return fail(QString::fromUtf8(pulse::api().pa_strerror(pulse::api().pa_context_errno(connection_.context()))));

    // Failed and terminated end the wait too, so a refusal is answered at once and not after the
    // timeout.
    const bool ready = connection_.waitUntil([this] {
        const pa_stream_state_t state = pulse::api().pa_stream_get_state(stream_);
        return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
    });
    if (!ready || pulse::api().pa_stream_get_state(stream_) != PA_STREAM_READY)
        return fail(QString::fromUtf8(pulse::api().pa_strerror(pulse::api().pa_context_errno(connection_.context()))));
    if (mix_) {
        QString reason;
        if (!mix_->start(reason))
            return fail(reason);
    }
    // Set last: until then report() stays silent, and a failure is told through the return value
    // alone.
    started_ = true;
    return true;
}

// The flag, the clock restart and the request go together under the Lock, so no read callback
// falls between them. The mix keeps a frame count of its own, which runs on across a cork.
bool PulseRecordStream::setCorked(bool corked)
{
    PulseConnection::Lock lock(connection_);
    if (!stream_ || pulse::api().pa_stream_get_state(stream_) != PA_STREAM_READY)
        return false;
    // Set first: the suspension that follows a cork is no news.
    corked_ = corked;
    // What comes after the cork is no continuation of what came before it.
    clock_.restart();
    return connection_.wait(pulse::api().pa_stream_cork(
        stream_, corked ? 1 : 0,
        [](pa_stream*, int, void* userdata) { static_cast<PulseConnection*>(userdata)->signal(); }, &connection_));
}

bool PulseRecordStream::isRecording() const
{
    PulseConnection::Lock lock(connection_);
    return stream_ && pulse::api().pa_stream_get_state(stream_) == PA_STREAM_READY && !corked_;
}

// The order matters: first no more events, then no more stream callbacks, then the worker, so
// nothing pushes into the ring while it winds down. Blocks still queued are not delivered. A
// second call finds nothing left to do. Neither onEvent_ nor deliver_ may call it: the first runs
// on the loop thread, the second on the thread joined here.
void PulseRecordStream::stop()
{
    if ((onEvent_ || mix_) && worker_.joinable())
        connection_.subscribe(PA_SUBSCRIPTION_MASK_NULL, {});
    detach();
    stopping_ = true;
    // The count has to change, not just be notified: the worker's wait compares values and would
    // go back to sleep on an unchanged one. stopping_ is set before it, so the woken worker sees
    // it.
    wakeups_.fetch_add(1);
    wakeups_.notify_one();
    if (worker_.joinable())
        worker_.join();
}

void PulseRecordStream::detach()
{
    PulseConnection::Lock lock(connection_);
    if (sourceQuery_) {
        pulse::api().pa_operation_cancel(sourceQuery_);
        pulse::api().pa_operation_unref(sourceQuery_);
        sourceQuery_ = nullptr;
    }
    if (mix_)
        mix_->close();
    if (!stream_)
        return;
    // Cleared before the disconnect, which itself moves the stream to terminated and would
    // otherwise be reported as a failure.
    pulse::api().pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pulse::api().pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pulse::api().pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pulse::api().pa_stream_disconnect(stream_);
    pulse::api().pa_stream_unref(stream_);
    stream_ = nullptr;
}

// The signal wakes start(), whose predicate looks at the state again.
void PulseRecordStream::streamStateChanged(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const pa_stream_state_t state = pulse::api().pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self->report(Event::failed);
    self->connection_.signal();
}

void PulseRecordStream::streamReadable(pa_stream*, std::size_t, void* userdata)
{
    static_cast<PulseRecordStream*>(userdata)->readAvailable();
}

// Called on resuming as well as on suspending, and the query can return a negative error; only a
// plain 1 without a cork of our own is reported.
void PulseRecordStream::streamSuspended(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseRecordStream*>(userdata);
    if (pulse::api().pa_stream_is_suspended(stream) == 1 && !self->corked_)
        self->report(Event::suspended);
}

// Empties the stream fragment by fragment on the loop thread, without allocating or waiting for
// the worker. When the ring is full the new block is dropped and counted, and the older ones stay.
void PulseRecordStream::readAvailable()
{
    bool pushed = false;
    while (pulse::api().pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pulse::api().pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            break;
        if (!data) {
            // A hole: frames the server lost, whose length the next block's time takes in.
            counters_.sampleTimeJumps.fetch_add(1, std::memory_order_relaxed);
            const auto lost = std::int64_t(bytes / sizeof(float) / options_.format.channelCount);
            clock_.skip(lost);
            if (mix_)
                mix_->clockSkipped(lost);
        } else {
            counters_.blocks.fetch_add(1, std::memory_order_relaxed);
            const std::size_t frameSamples = options_.format.channelCount;
            // Rounded down to whole frames: 3844 bytes of 2 channels are 961 floats, so 480 frames
            // and 960 samples.
            const std::size_t count = bytes / sizeof(float) / frameSamples * frameSamples;
            const std::uint64_t now = steadyNow();
            const std::uint64_t hostTime = clock_.stamp(captureHostTime(now), std::int64_t(count / frameSamples), now);
            if (hostTime == 0)
                counters_.invalidHostTimes.fetch_add(1, std::memory_order_relaxed);
            // With a mix, just the number of frames and their time are used, not the samples.
            // clockRead stands left of the || so that it runs even when an earlier block was
            // already pushed.
            if (mix_)
                pushed = mix_->clockRead(std::int64_t(count / frameSamples), hostTime) || pushed;
            else if (ring_->push(static_cast<const float*>(data), count, hostTime))
                pushed = true;
            else
                counters_.dropped.fetch_add(1, std::memory_order_relaxed);
        }
        // Ends the use of data, which points into the stream's own buffer, so it must come after
        // the copy. Holes need it too, or the next peek would return the same one.
        pulse::api().pa_stream_drop(stream_);
    }
    // One wake for the whole batch; the worker pops until the ring is empty.
    if (pushed) {
        wakeups_.fetch_add(1, std::memory_order_release);
        wakeups_.notify_one();
    }
}

// Time of the fragment's capture: now less the stream's latency, so 25000 microseconds give now -
// 25000000 ns. Returns 0 while the server has given no timing data.
std::uint64_t PulseRecordStream::captureHostTime(std::uint64_t now) const
{
    pa_usec_t latency = 0;
    int negative = 0;
    if (pulse::api().pa_stream_get_latency(stream_, &latency, &negative) < 0)
        return 0;
    // A monitor source can report a negative latency; the sound then counts as captured now, not
    // in the future.
    if (negative)
        latency = 0;
    // The cap limits how far a wild figure can move the time: a latency of 5 s counts as 2 s.
    const auto behind = std::chrono::microseconds(std::min(latency, maximumCaptureLatency));
    return now - std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(behind).count());
}

std::uint64_t PulseRecordStream::steadyNow()
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The connection holds one handler, so both kinds of event arrive here and are told apart by
// facility. Before start() has a stream they are ignored.
void PulseRecordStream::serverEvent(pa_subscription_event_type_t type, std::uint32_t index)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (mix_ && stream_)
            mix_->sinkInputChanged(type, index);
    } else if (onEvent_) {
        sourceChanged(type, index);
    }
}

// Concerns just the source the stream is on now, asked for each time because the stream may be
// moved when dontMove is off.
void PulseRecordStream::sourceChanged(pa_subscription_event_type_t type, std::uint32_t index)
{
    if (!stream_ || (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE
        || index != pulse::api().pa_stream_get_device_index(stream_))
        return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        report(Event::failed);
        return;
    }
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    // A newer change outdates the question in flight; cancelling it leaves one answer to come and
    // one operation for detach() to release.
    if (sourceQuery_) {
        pulse::api().pa_operation_cancel(sourceQuery_);
        pulse::api().pa_operation_unref(sourceQuery_);
    }
    sourceQuery_ = pulse::api().pa_context_get_source_info_by_index(connection_.context(), index,
                                                       &PulseRecordStream::sourceInfoArrived, this);
}

// The change event does not say what changed, so rate and channel count are compared with those
// being recorded; volume or mute changes pass without a report. The closing call has no info.
void PulseRecordStream::sourceInfoArrived(pa_context*, const pa_source_info* info, int, void* userdata)
{
    auto* self = static_cast<PulseRecordStream*>(userdata);
    if (info && recordFormatOf(info->sample_spec) != self->options_.format)
        self->report(Event::formatChanged);
}

void PulseRecordStream::report(Event event)
{
    // One report per stream, once it recorded (a failed start is the caller's answer): the owner
    // rebuilds on the first.
    if (onEvent_ && started_ && !reported_.exchange(true))
        onEvent_(event);
}

// Runs on the worker until stopping_ is set. The buffer is as large as the ring, so whatever block
// push() accepted fits.
void PulseRecordStream::drainLoop()
{
    std::vector<float> samples(ring_->sampleCapacity());
    // Read before the ring is found empty, so no wake is lost: with 7 seen, a push right after the
    // failed pop makes the count 8, and wait(7) returns at once.
    std::uint32_t seen = wakeups_.load(std::memory_order_acquire);
    while (!stopping_) {
        Ring::Block block;
        if (!ring_->pop(samples.data(), block)) {
            wakeups_.wait(seen, std::memory_order_acquire);
            seen = wakeups_.load(std::memory_order_acquire);
            continue;
        }
        const auto channels = std::max<std::uint32_t>(options_.format.channelCount, 1);
        // The Buffer points into samples, which the next pop overwrites, so the receiver must be
        // done with the data, or have copied it, when it returns. A slow receiver fills the ring
        // and costs blocks.
        deliver_(Buffer{samples.data(), std::int64_t(block.sampleCount / channels), options_.format, block.hostTime});
    }
}

} // namespace keldra
