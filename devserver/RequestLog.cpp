/*
 * Keeps received requests in a list that callers add to, copy from and clear, each under one
 * mutex.
 */
#include "devserver/RequestLog.h"

namespace keldra::devserver {

void RequestLog::add(RecordedRequest request)
{
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::all() const
{
    std::lock_guard lock(mutex_);
    // Copied under the lock, so the caller can go through the list while requests still arrive.
    return requests_;
}

std::vector<RecordedRequest> RequestLog::matching(const std::string& method, const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : requests_) {
        // Both texts must be equal to the recorded ones; no route patterns apply here.
        if (request.method == method && request.path == path)
            found.push_back(request);
    }
    return found;
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

} // namespace keldra::devserver
