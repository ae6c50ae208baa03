#pragma once

#include "devserver/DevServer.h"

#include <mutex>
#include <string>
#include <vector>

namespace keldra::devserver {

// Every request the server received, in arrival order, shared by the worker threads and the tests.
class RequestLog {
public:
    void add(RecordedRequest request);
    std::vector<RecordedRequest> all() const;
    std::vector<RecordedRequest> matching(const std::string& method, const std::string& path) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

} // namespace keldra::devserver
