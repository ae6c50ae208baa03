#pragma once

#include <sched.h>

namespace keldra {

// Keeps the calling thread off one processor while it lives, and gives it back the processors it
// had after. The scheduler mostly places a thread made at start on its maker's processor and moves
// it only later: until then a reading started for the main thread and the main thread take turns
// on one processor while others stay idle. Where the thread has only that processor, nothing
// changes. A thread made meanwhile keeps the restriction for good: use it around work that makes
// none.
class AwayFromProcessor {
public:
    explicit AwayFromProcessor(int processor);
    ~AwayFromProcessor();
    AwayFromProcessor(const AwayFromProcessor&) = delete;
    AwayFromProcessor& operator=(const AwayFromProcessor&) = delete;

    // The calling thread's processors but that one; false where it has no other (or none is known).
    static bool othersThan(int processor, cpu_set_t& others);

private:
    cpu_set_t allowed_{};
    bool kept_ = false;
};

} // namespace keldra
