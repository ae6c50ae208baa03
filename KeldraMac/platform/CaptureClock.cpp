/*
 * Predicts each block's start from the previous block's end and lets the estimate correct it.
 * stamp settles the time and advances the prediction, follow weighs the estimate against it, and
 * skip and restart change it between blocks. restart keeps last_, so later times still rise past
 * it.
 */
#include "platform/CaptureClock.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr std::int64_t tolerance = 20'000'000;   // ns: the estimate's jitter
constexpr std::uint64_t lasting = 1'000'000'000; // ns of frames
constexpr std::int64_t farOff = 200'000'000;     // ns: beyond the jitter, within the mixer's half second

} // namespace

std::uint64_t CaptureClock::stamp(std::uint64_t estimate, std::int64_t frames, std::uint64_t now)
{
    if (!(sampleRate_ > 0))
        return estimate;
    if (estimate == 0) {
        skip(frames);
        return 0;
    }
    std::uint64_t time = std::max(next_ == 0 ? estimate : follow(estimate), last_ + 1);
    // The line back to back may run ahead of real time: a frame is never stamped after it arrived.
    if (const std::uint64_t latest = now > span(frames) ? now - span(frames) : 0; latest != 0 && time > latest) {
        time = std::max(latest, last_ + 1);
        // Offsets gathered against the old line no longer fit the one moved here.
        endRun();
    }
    last_ = time;
    next_ = time + span(frames);
    return time;
}

std::uint64_t CaptureClock::follow(std::uint64_t estimate)
{
    const auto offset = std::int64_t(estimate - next_);
    if (offset > farOff || offset < -farOff) {
        endRun();
        return estimate;
    }
    if (std::abs(offset) <= tolerance) {
        endRun();
        return next_;
    }
    const int side = offset > 0 ? 1 : -1;
    if (side != runSide_) {
        endRun();
        runSide_ = side;
        runStart_ = next_;
    }
    runSum_ += offset;
    runCount_ += 1;
    // With 10 ms blocks steadily 30 ms late, the first 100 keep next_; the 101st finds a full
    // second passed and moves 30 ms on.
    if (next_ - runStart_ < lasting)
        return next_;
    const std::int64_t mean = runSum_ / runCount_;
    endRun();
    // A negative mean wraps as unsigned, so the sum still moves back.
    return next_ + std::uint64_t(mean);
}

void CaptureClock::skip(std::int64_t frames)
{
    if (next_ != 0 && sampleRate_ > 0)
        next_ += span(frames);
}

void CaptureClock::restart()
{
    next_ = 0;
    endRun();
}

std::uint64_t CaptureClock::span(std::int64_t frames) const
{
    return std::uint64_t(std::llround(double(std::max<std::int64_t>(frames, 0)) * 1e9 / sampleRate_));
}

void CaptureClock::endRun()
{
    runSide_ = 0;
    runStart_ = 0;
    runSum_ = 0;
    runCount_ = 0;
}

} // namespace keldra
