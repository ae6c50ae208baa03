#pragma once

#include "BenchStats.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace keldra::bench {

using SteadyClock = std::chrono::steady_clock;

inline double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The median wall time of the work over the given number of runs.
inline double medianSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        work();
        times.push_back(secondsSince(start));
    }
    return percentile(times, 0.5);
}

// The median wall times of two pieces of work run in turns, so that a slow stretch of the machine
// slows both sides of their ratio rather than one.
inline std::pair<double, double> alternatingMedianSeconds(int runs, const std::function<void()>& first,
                                                          const std::function<void()>& second)
{
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int run = 0; run < runs; ++run) {
        auto start = SteadyClock::now();
        first();
        firstTimes.push_back(secondsSince(start));
        start = SteadyClock::now();
        second();
        secondTimes.push_back(secondsSince(start));
    }
    return {percentile(firstTimes, 0.5), percentile(secondTimes, 0.5)};
}

// The CPU time the calling thread has used, in seconds.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace keldra::bench
