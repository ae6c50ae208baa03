#pragma once

#include <algorithm>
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

} // namespace keldra::bench
