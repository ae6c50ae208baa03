#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace keldra::bench {

// The value at the fraction of the sorted values (0.5 for the median), by rank, without interpolation.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

// A memory figure of a process's status file in megabytes: "VmRSS" now, "VmHWM" the peak.
inline double statusMegabytes(const std::string& field, const std::string& pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    const std::string prefix = field + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return -1;
}

// Prints a figure of ours and its reference's, each in milliseconds (given in seconds) as a
// `name_ms: value` line, so that a ratio is never read without what it divides; returns the ratio.
inline double printedRatio(const char* ours, double oursSeconds, const char* reference, double referenceSeconds)
{
    std::printf("%s_ms: %.4f\n", ours, oursSeconds * 1000);
    std::printf("%s_ms: %.4f\n", reference, referenceSeconds * 1000);
    return oursSeconds / referenceSeconds;
}

} // namespace keldra::bench
