/*
 * Merges microphone and system audio into one mono stream and keeps a level code per source and
 * frame. Capture threads only push blocks into two rings and wake the worker, which drains them in
 * arrival order, places them on a shared timeline by host time, mixes what is ready and runs the
 * callbacks. Other public calls are handed to the same worker and wait for it, so timeline, tracks
 * and frame data need no lock of their own. The epoch ties a host time to a stream position; it is
 * set by the first block and again after a pause.
 */
#include "audio/AudioMixer.h"

#include "core/Console.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace keldra {

namespace {

// Room for about four seconds of each source between the capture threads and the worker.
constexpr qsizetype mixerRingSamples = 1 << 16;
constexpr qsizetype mixerRingBlocks = 1024;
// An hour of level codes.
constexpr std::size_t mixerReservedFrames = 72000;

// The frame's level in half-decibels below full scale; 255 when the source captured nothing.
std::uint8_t mixerLevelCode(double sumSquares, std::int64_t captured, std::int64_t samplesInFrame)
{
    // Lower codes are louder. An rms of 0.1 of full scale is -20 dB and gives 40, while captured
    // digital silence gives the floor of 180, which stays distinct from 255 for no capture.
    if (captured == 0)
        return 255;
    // The mean is taken over the whole frame, so samples the source did not capture count as zeros
    // and lower its level.
    const double rms = std::sqrt(sumSquares / double(samplesInFrame)) / 32768.0;
    if (rms == 0)
        return 180;
    return std::uint8_t(std::clamp(std::round(-40.0 * std::log10(rms)), 0.0, 180.0));
}

// Microseconds of a span of seconds, when it is a representable, non-negative one.
std::optional<std::chrono::microseconds> mixerNonNegativeMicroseconds(double seconds)
{
    const double micros = std::round(seconds * 1e6);
    // The negated comparison also rejects NaN, and the upper bound keeps the conversion to 64 bits
    // from overflowing.
    if (!(micros >= 0) || micros >= 9e18)
        return std::nullopt;
    return std::chrono::microseconds(std::int64_t(micros));
}

} // namespace

double AudioMixer::machHostTicksPerSecond()
{
    using Period = std::chrono::steady_clock::period;
    // The inverse of the clock's tick length: a nanosecond clock has the period 1/1000000000 and
    // gives 1e9.
    return double(Period::den) / double(Period::num);
}

AudioMixer::AudioMixer(double hostTicksPerSecond, const Clock& clock)
    : hostTicksPerSecond_(hostTicksPerSecond)
    , clock_(clock)
    , blockScratch_(std::size_t(mixerRingSamples))
    , micRing_(mixerRingSamples, mixerRingBlocks)
    , sysRing_(mixerRingSamples, mixerRingBlocks)
{
    // These reservations only spare the worker reallocations in normal running; the buffers may
    // still grow past them.
    for (Track* track : {&mic_, &sys_}) {
        track->samples.reserve(std::size_t(lagLimit + 2 * mixerRingSamples));
        track->captured.reserve(std::size_t(lagLimit + 2 * mixerRingSamples));
    }
    pendingSystem_.reserve(std::size_t(mixerRingBlocks));
    pendingSystemAudio_.reserve(std::size_t(lagLimit + mixerRingSamples));
    monoBlock_.reserve(2 * (lagLimit + 2 * mixerRingSamples));
    micFrames_.reserve(mixerReservedFrames);
    sysFrames_.reserve(mixerReservedFrames);
    // Started last, because the loop uses the rings and buffers set up above as soon as it runs.
    worker_ = std::thread([this] { workerLoop(); });
}

AudioMixer::~AudioMixer()
{
    {
        // The flag is set before the wake, so the worker sees it on its next pass. It returns
        // before draining, so blocks still in the rings are discarded; call flush first to keep
        // them.
        std::lock_guard lock(taskMutex_);
        stopping_ = true;
    }
    wake();
    worker_.join();
}

// Queue and worker

void AudioMixer::runOnQueue(const std::function<void()>& work)
{
    // One caller at a time, since there is a single task slot. The slot holds the address of the
    // caller's function, which stays valid because the caller waits here until the worker clears
    // it. Never call this from the worker, and so not from an audio callback: it would wait for
    // itself.
    std::lock_guard call(callMutex_);
    std::unique_lock lock(taskMutex_);
    task_ = &work;
    lock.unlock();
    wake();
    lock.lock();
    // The worker may have finished before this wait begins; the condition is tested first, so that
    // case returns at once.
    taskDone_.wait(lock, [this] { return task_ == nullptr; });
}

template <class Work>
auto AudioMixer::onQueue(Work work)
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        runOnQueue(work);
    } else {
        // The optional lets the worker construct the result in the caller's frame without needing
        // a default constructor.
        std::optional<Result> result;
        runOnQueue([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

void AudioMixer::wake()
{
    // The count changes before the notification, so a worker that is just about to sleep finds a
    // different value and does not miss the wake.
    wakeups_.fetch_add(1, std::memory_order_release);
    wakeups_.notify_one();
}

void AudioMixer::enqueue(AudioBlockRing& ring, QByteArrayView block, std::uint64_t hostTime)
{
    // The number is shared by both rings and lets the worker restore the order across them. A
    // dropped block leaves a hole in the numbering, which does no harm because numbers are only
    // compared.
    const std::uint64_t order = arrivals_.fetch_add(1, std::memory_order_relaxed);
    if (!ring.push(block, hostTime, order)) {
        droppedInputBlocks_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    wake();
}

void AudioMixer::workerLoop()
{
    for (;;) {
        // Must be read before the task and the rings are looked at. Anything that arrives after
        // this load changes the count, and the wait at the bottom then returns immediately.
        const std::uint32_t seen = wakeups_.load(std::memory_order_acquire);
        const std::function<void()>* task = nullptr;
        {
            std::lock_guard lock(taskMutex_);
            if (stopping_)
                return;
            task = task_;
        }
        // A call sees every block appended before it.
        drainInput();
        if (task) {
            (*task)();
            {
                // Clearing the slot under the lock is what releases the caller; the work must not
                // be touched after this, as it lives in the caller's frame.
                std::lock_guard lock(taskMutex_);
                task_ = nullptr;
            }
            taskDone_.notify_all();
            continue;
        }
        wakeups_.wait(seen, std::memory_order_acquire);
    }
}

// Both rings in arrival order.
void AudioMixer::drainInput()
{
    for (;;) {
        const AudioBlockRing::Block* micFront = micRing_.front();
        const AudioBlockRing::Block* sysFront = sysRing_.front();
        if (!micFront && !sysFront)
            return;
        // The lower arrival number goes first; when one ring is empty the other is taken without a
        // comparison.
        const bool fromMic = micFront && (!sysFront || micFront->order < sysFront->order);
        // The description is copied because it is still needed after pop has given up the entry.
        const AudioBlockRing::Block block = fromMic ? *micFront : *sysFront;
        (fromMic ? micRing_ : sysRing_).pop(blockScratch_.data());
        if (fromMic)
            micBlock(blockScratch_.data(), block.sampleCount, block.hostTime);
        else
            systemBlock(blockScratch_.data(), block.sampleCount, block.hostTime);
    }
}

// Public calls

void AudioMixer::setOnMixedAudio(BlockCallback callback)
{
    // Replaced on the worker, so a callback never changes in the middle of a mix, and the old one
    // no longer runs once this returns.
    onQueue([&] { onMixedAudio_ = std::move(callback); });
}

void AudioMixer::setOnSourceAudio(BlockCallback callback)
{
    onQueue([&] { onSourceAudio_ = std::move(callback); });
}

void AudioMixer::appendMic(QByteArrayView block, std::uint64_t hostTime)
{
    enqueue(micRing_, block, hostTime);
}

void AudioMixer::appendSystem(QByteArrayView block, std::uint64_t hostTime)
{
    enqueue(sysRing_, block, hostTime);
}

void AudioMixer::pause()
{
    onQueue([this] {
        if (isPaused_)
            return;
        // Both tracks are emptied first, so that the emitted count recorded below is the exact
        // stream position of the pause. Blocks that reach the worker while paused are discarded.
        mixOutTracks();
        isPaused_ = true;
        recordedPauses_.push_back(Pause{emitted_, clock_.now(), std::nullopt});
    });
}

// The next block sets a new epoch at the current end of the stream, so the paused time leaves
// no gap in it.
void AudioMixer::resume()
{
    onQueue([this] {
        if (!isPaused_)
            return;
        isPaused_ = false;
        epochHost_.reset();
        pendingSystem_.clear();
        pendingSystemAudio_.clear();
        pendingSystemSamples_ = 0;
        if (!recordedPauses_.empty())
            recordedPauses_.back().wallEnd = clock_.now();
    });
}

void AudioMixer::flush()
{
    onQueue([this] {
        // Emits the tail without waiting for the lagging source, then closes a partly filled
        // frame, whose level is taken over the samples it has.
        mixOutTracks();
        closeFrame();
        printLine(lcAudio, QtInfoMsg,
                  QStringLiteral("[AudioMixer] Flushed. emitted=%1 samples, frames=%2, stats=Stats(gapFillEvents: %3, "
                                 "gapFillSamples: %4, lateDropEvents: %5, lateDropSamples: %6, lagFallbackSamples: %7)")
                      .arg(emitted_)
                      .arg(micFrames_.size())
                      .arg(stats_.gapFillEvents)
                      .arg(stats_.gapFillSamples)
                      .arg(stats_.lateDropEvents)
                      .arg(stats_.lateDropSamples)
                      .arg(stats_.lagFallbackSamples));
    });
}

AudioMixer::Stats AudioMixer::stats()
{
    return onQueue([this] { return stats_; });
}

std::vector<AudioMixer::Pause> AudioMixer::recordedPauses()
{
    return onQueue([this] { return recordedPauses_; });
}

std::optional<Timestamp> AudioMixer::startedAt()
{
    return onQueue([this] { return startedAt_; });
}

std::int64_t AudioMixer::frameCount()
{
    return onQueue([this] { return std::int64_t(micFrames_.size()); });
}

AudioMixer::FrameLevels AudioMixer::frames(std::int64_t from, std::int64_t to)
{
    return onQueue([&] {
        const std::int64_t count = std::int64_t(micFrames_.size());
        // Out-of-range requests shrink instead of failing: with 100 frames, 90 to 150 gives the
        // last ten, and 50 to 20 gives an empty range.
        const std::int64_t lo = std::clamp<std::int64_t>(from, 0, count);
        const std::int64_t hi = std::min(std::max(to, lo), count);
        return FrameLevels{{micFrames_.begin() + lo, micFrames_.begin() + hi},
                           {sysFrames_.begin() + lo, sysFrames_.begin() + hi}};
    });
}

// Frames needed for s seconds: ceil(s * 20), compared as a float so that no conversion can fail.
bool AudioMixer::systemNeverHadSignal(double forAtLeastSeconds)
{
    const double needed = std::ceil(forAtLeastSeconds * double(sampleRate) / double(frameSamples));
    // Only frames in which system audio was captured count, so a source that delivers nothing
    // never satisfies this. 2.5 seconds need 50 such frames.
    return onQueue([&] { return !sysSignalSeen_ && double(sysCapturedFrameCount_) >= needed; });
}

bool AudioMixer::systemZeroRun(double forAtLeastSeconds)
{
    const double needed = std::ceil(forAtLeastSeconds * double(sampleRate) / double(frameSamples));
    // The run begins after the first signal and is reset by any nonzero frame; frames without
    // captured system audio neither extend nor reset it.
    return onQueue([&] { return sysSignalSeen_ && double(sysZeroRunFrames_) >= needed; });
}

std::pair<AudioMixer::SourceQuiet, AudioMixer::SourceQuiet> AudioMixer::sourceQuiet()
{
    return onQueue([this] {
        return std::pair{quietOf(micLastLoudFrame_, micLastNonZeroFrame_),
                         quietOf(sysLastLoudFrame_, sysLastNonZeroFrame_)};
    });
}

AudioMixer::SourceQuiet AudioMixer::quietOf(std::optional<std::int64_t> lastLoud,
                                            std::optional<std::int64_t> lastNonZero) const
{
    // A source that was never loud counts from before the first frame, through the -1. With 100
    // closed frames, a last loud frame at 79 gives 99 - 79 = 20 frames, or one second; never loud
    // gives all 100, or five seconds.
    const std::int64_t last = std::int64_t(micFrames_.size()) - 1;
    const double frameSeconds = double(frameSamples) / double(sampleRate);
    return SourceQuiet{lastLoud.has_value(), double(last - lastLoud.value_or(-1)) * frameSeconds,
                       double(last - lastNonZero.value_or(-1)) * frameSeconds};
}

// Timeline

std::uint64_t AudioMixer::currentHostTime() const
{
    return std::uint64_t(clock_.monotonicNow().time_since_epoch().count());
}

std::int64_t AudioMixer::sampleIndex(std::uint64_t hostTime) const
{
    if (!epochHost_)
        return emitted_;
    // A signed difference, so that a block stamped before the epoch maps before it.
    const auto ticks = std::int64_t(hostTime - *epochHost_);
    const double offset = std::round(double(ticks) * double(sampleRate) / hostTicksPerSecond_);
    // Far beyond any real recording, and inside what the sums below can hold.
    constexpr double bound = double(std::int64_t(1) << 52);
    return epochSample_ + std::int64_t(std::isnan(offset) ? 0.0 : std::clamp(offset, -bound, bound));
}

void AudioMixer::setEpoch(std::uint64_t hostTime)
{
    const std::uint64_t now = currentHostTime();
    // A block without a time stamp is taken to start now. The epoch maps to the current end of the
    // stream, so new audio continues there.
    epochHost_ = hostTime != 0 ? hostTime : now;
    epochSample_ = emitted_;
    // Set once and kept across pauses. The wall clock is moved back by the block's age: a stamp
    // 200 ms old puts the start 200 ms before now, and a stamp in the future leaves it at now.
    if (!startedAt_) {
        const double behind = hostTime != 0 ? double(std::int64_t(now - hostTime)) / hostTicksPerSecond_ : 0.0;
        const Timestamp wallNow = clock_.now();
        const auto ago = mixerNonNegativeMicroseconds(behind);
        startedAt_ = ago ? wallNow - *ago : wallNow;
    }
    // The held blocks lie back to back in one buffer, so the running offset finds the samples of
    // each. They are placed only now, since their positions need the epoch; parts well before it
    // are dropped as late.
    std::int64_t offset = 0;
    for (const HeldBlock& held : pendingSystem_) {
        place(sys_, pendingSystemAudio_.data() + offset, held.sampleCount, held.hostTime);
        offset += held.sampleCount;
    }
    pendingSystem_.clear();
    pendingSystemAudio_.clear();
    pendingSystemSamples_ = 0;
}

void AudioMixer::place(Track& track, const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime)
{
    if (count < 1)
        return;
    // The position where the track's next sample falls. Stamps within the tolerance of it are
    // treated as jitter and the block is simply appended; a block without a stamp always is.
    const std::int64_t expected = emitted_ + track.count();
    const std::int64_t target = hostTime != 0 ? sampleIndex(hostTime) : expected;
    std::int64_t skip = 0;
    if (target > expected + alignmentTolerance) {
        const std::int64_t gap = target - expected;
        track.samples.insert(track.samples.end(), std::size_t(gap), 0);
        // Filler is marked as not captured, so it neither halves the other source in the mix nor
        // counts towards levels.
        track.captured.insert(track.captured.end(), std::size_t(gap), 0);
        stats_.gapFillEvents += 1;
        stats_.gapFillSamples += gap;
    } else if (target < expected - alignmentTolerance) {
        const std::int64_t late = expected - target;
        // Only the overlap is cut. If the block starts 300 samples late and holds 480, the last
        // 180 are kept; a block that is late by its full length adds nothing.
        skip = std::min(late, count);
        stats_.lateDropEvents += 1;
        stats_.lateDropSamples += skip;
    }
    track.samples.insert(track.samples.end(), samples + skip, samples + count);
    track.captured.insert(track.captured.end(), std::size_t(count - skip), 1);
}

void AudioMixer::micBlock(const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime)
{
    if (isPaused_)
        return;
    if (!epochHost_)
        setEpoch(hostTime);
    place(mic_, samples, count, hostTime);
    emitReady();
}

// System audio alone anchors the timeline only after half a second is held, so that a microphone
// starting late still lines up with what was captured before it.
void AudioMixer::systemBlock(const std::int16_t* samples, std::int64_t count, std::uint64_t hostTime)
{
    if (isPaused_)
        return;
    if (!epochHost_) {
        pendingSystem_.push_back(HeldBlock{hostTime, count});
        pendingSystemAudio_.insert(pendingSystemAudio_.end(), samples, samples + count);
        pendingSystemSamples_ += count;
        if (pendingSystemSamples_ <= lagLimit)
            return;
        // The oldest held stamp becomes the epoch. The current block is already among the held
        // ones, so setEpoch places it and no separate call follows.
        setEpoch(pendingSystem_.front().hostTime);
    } else {
        place(sys_, samples, count, hostTime);
    }
    emitReady();
}

void AudioMixer::emitReady()
{
    const std::int64_t micEnd = emitted_ + mic_.count();
    const std::int64_t sysEnd = emitted_ + sys_.count();
    const std::int64_t lo = std::min(micEnd, sysEnd);
    // Normally only the span both sources cover is emitted, but the leader may not run ahead by
    // more than the lag limit. Were that limit 8000, ends at 10000 and 1000 from position 0 would
    // emit 2000 samples, the second 1000 from the leader alone.
    const std::int64_t limit = std::max(micEnd, sysEnd) - lagLimit;
    const std::int64_t count = std::max(limit, lo) - emitted_;
    if (count < 1)
        return;
    if (lo < limit)
        stats_.lagFallbackSamples += count;
    mix(count);
}

void AudioMixer::mixOutTracks()
{
    const std::int64_t count = std::max(mic_.count(), sys_.count());
    if (count > 0)
        mix(count);
}

void AudioMixer::mix(std::int64_t count)
{
    // The shorter track is padded up to count as not captured, so the loops below can index both
    // without checks.
    for (Track* track : {&mic_, &sys_}) {
        if (track->count() < count) {
            track->samples.resize(std::size_t(count), 0);
            track->captured.resize(std::size_t(count), 0);
        }
    }
    if (onSourceAudio_) {
        // Four bytes per position: a 16-bit microphone sample followed by the system sample of the
        // same moment.
        sourceBlock_.resize(qsizetype(count) * 4);
        auto* pairs = reinterpret_cast<std::int16_t*>(sourceBlock_.data());
        for (std::int64_t i = 0; i < count; ++i) {
            pairs[2 * i] = mic_.samples[std::size_t(i)];
            pairs[2 * i + 1] = sys_.samples[std::size_t(i)];
        }
    }
    monoBlock_.resize(qsizetype(count) * 2);
    auto* mono = reinterpret_cast<std::int16_t*>(monoBlock_.data());
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t m = mic_.samples[std::size_t(i)];
        const std::int32_t s = sys_.samples[std::size_t(i)];
        const bool micCaptured = mic_.captured[std::size_t(i)] != 0;
        const bool sysCaptured = sys_.captured[std::size_t(i)] != 0;
        // Averaging keeps the sum in 16 bits, as 30000 and 20000 give 25000. A source captured
        // alone passes at full level, which is why the captured marks matter and not just the
        // zeros.
        mono[i] = std::int16_t(micCaptured && sysCaptured ? (m + s) / 2 : micCaptured ? m : sysCaptured ? s : 0);
        if (micCaptured) {
            frameMicSumSquares_ += double(m * m);
            frameMicCaptured_ += 1;
        }
        if (sysCaptured) {
            frameSysSumSquares_ += double(s * s);
            frameSysCaptured_ += 1;
        }
        // The frame counters carry over between calls, so frame boundaries do not depend on how
        // the stream is cut into mixes.
        if (++frameSamplesSeen_ == frameSamples)
            closeFrame();
    }
    for (Track* track : {&mic_, &sys_}) {
        track->samples.erase(track->samples.begin(), track->samples.begin() + count);
        track->captured.erase(track->captured.begin(), track->captured.begin() + count);
    }
    // Erasing count samples and advancing by count belong together: a track's end, emitted plus
    // its length, must stay where it was.
    emitted_ += count;
    if (onMixedAudio_)
        onMixedAudio_(monoBlock_);
    if (onSourceAudio_)
        onSourceAudio_(sourceBlock_);
}

void AudioMixer::closeFrame()
{
    // Nothing is pending right after a full frame, so a flush there adds no empty frame.
    if (frameSamplesSeen_ == 0)
        return;
    const auto index = std::int64_t(micFrames_.size());
    const std::uint8_t micCode = mixerLevelCode(frameMicSumSquares_, frameMicCaptured_, frameSamplesSeen_);
    const std::uint8_t sysCode = mixerLevelCode(frameSysSumSquares_, frameSysCaptured_, frameSamplesSeen_);
    // Both lists grow together, so one index means the same moment in either.
    micFrames_.push_back(micCode);
    sysFrames_.push_back(sysCode);
    if (frameMicSumSquares_ > 0)
        micLastNonZeroFrame_ = index;
    if (frameSysSumSquares_ > 0)
        sysLastNonZeroFrame_ = index;
    if (micCode <= loudFrameCode)
        micLastLoudFrame_ = index;
    if (sysCode <= loudFrameCode)
        sysLastLoudFrame_ = index;
    if (frameSysCaptured_ > 0) {
        sysCapturedFrameCount_ += 1;
        if (frameSysSumSquares_ > 0) {
            sysSignalSeen_ = true;
            sysZeroRunFrames_ = 0;
        } else if (sysSignalSeen_) {
            sysZeroRunFrames_ += 1;
        }
    }
    frameSamplesSeen_ = 0;
    frameMicSumSquares_ = 0;
    frameSysSumSquares_ = 0;
    frameMicCaptured_ = 0;
    frameSysCaptured_ = 0;
}

} // namespace keldra
