#pragma once

#include "devserver/DevServer.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace keldra::devserver {

// The scripted faults still to come, per method and path, in the order they were scripted.
class FaultScript {
public:
    void add(const std::string& method, const std::string& path, Fault fault, int times);
    // The fault the next request with this method and path meets, used up by this call.
    std::optional<Fault> take(const std::string& method, const std::string& path);

private:
    struct Entry {
        Fault fault;
        int remaining;
    };

    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::deque<Entry>> entries_;
};

} // namespace keldra::devserver
