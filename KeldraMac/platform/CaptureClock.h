#pragma once

#include <cstdint>

namespace keldra {

// The host times of one record stream's blocks. The server's estimate (now less the latency)
// jitters by tens of milliseconds where a source delivers in bursts, and its first readings after a
// connect can be most of a second off until the latency settles; a mixer placing frames by time
// drops some and pads others with silence for either. So blocks follow each other back to back,
// and the estimate is taken where it differs lastingly:
// - within 20 ms of where the previous block ended, that end stands (jitter);
// - beyond it on the same side for a second of frames, the run's mean offset is taken (a settling
//   latency, drift, or frames the server lost without reporting a hole);
// - more than 200 ms away (the jitter seen reaches 170), the estimate stands at once, well inside
//   the half second by which the mixer lets one source trail the other;
// never at or before the previous block's time. A reported hole moves the end on by its length; a
// block without an estimate (0) stays 0 but its frames count.
class CaptureClock {
public:
    explicit CaptureClock(double sampleRate) : sampleRate_(sampleRate) {}

    // The time of the next block of `frames` frames, `estimate` the server's (0: none). `now`, when
    // known, bounds it: a block's first frame was captured no later than its length before now.
    std::uint64_t stamp(std::uint64_t estimate, std::int64_t frames, std::uint64_t now = 0);
    // `frames` frames the server reported lost come before the next block.
    void skip(std::int64_t frames);
    // What comes next does not continue what came before (a cork): the next estimate stands.
    void restart();

private:
    std::uint64_t span(std::int64_t frames) const;
    std::uint64_t follow(std::uint64_t estimate);
    void endRun();

    const double sampleRate_;
    std::uint64_t next_ = 0; // where the next block starts; 0 while unknown
    std::uint64_t last_ = 0; // the previous block's time
    // The offsets beyond the tolerance on one side, since next_ was runStart_.
    int runSide_ = 0;
    std::uint64_t runStart_ = 0;
    std::int64_t runSum_ = 0;
    std::int64_t runCount_ = 0;
};

} // namespace keldra
