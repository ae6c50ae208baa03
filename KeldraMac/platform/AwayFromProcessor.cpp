#include "platform/AwayFromProcessor.h"

namespace keldra {

AwayFromProcessor::AwayFromProcessor(int processor)
{
    cpu_set_t others;
    kept_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 && othersThan(processor, others)
        && sched_setaffinity(0, sizeof others, &others) == 0;
}

AwayFromProcessor::~AwayFromProcessor()
{
    if (kept_)
        sched_setaffinity(0, sizeof allowed_, &allowed_);
}

bool AwayFromProcessor::othersThan(int processor, cpu_set_t& others)
{
    if (processor < 0 || sched_getaffinity(0, sizeof others, &others) != 0 || !CPU_ISSET(processor, &others)
        || CPU_COUNT(&others) < 2)
        return false;
    CPU_CLR(processor, &others);
    return true;
}

} // namespace keldra
