/*
 * Narrows the calling thread's affinity mask by one processor and restores the saved mask on
 * destruction, which must happen on the same thread.
 */
#include "platform/AwayFromProcessor.h"

namespace keldra {

namespace {

// The processors of `allowed` but that one; false where it has no other.
bool othersIn(const cpu_set_t& allowed, int processor, cpu_set_t& others)
{
    // A negative number must be turned away before CPU_ISSET uses it as an index.
    if (processor < 0 || !CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2)
        return false;
    others = allowed;
    CPU_CLR(processor, &others);
    return true;
}

} // namespace

AwayFromProcessor::AwayFromProcessor(int processor)
{
    cpu_set_t others;
    // True only if every step worked, so the destructor never applies a mask that was not read.
    kept_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 && othersIn(allowed_, processor, others)
        && sched_setaffinity(0, sizeof others, &others) == 0;
}

AwayFromProcessor::~AwayFromProcessor()
{
    if (kept_)
        sched_setaffinity(0, sizeof allowed_, &allowed_);
}

bool AwayFromProcessor::othersThan(int processor, cpu_set_t& others)
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && othersIn(allowed, processor, others);
}

} // namespace keldra
