/*
 * Queues scripted faults per method and path under one mutex, so both calls may come from
 * different threads. A key stays in the map only while its queue has entries, which lets take()
 * read the front unchecked.
 */
#include "devserver/FaultScript.h"

namespace keldra::devserver {

void FaultScript::add(const std::string& method, const std::string& path, Fault fault, int times)
{
    if (times <= 0)
        return;
    std::lock_guard lock(mutex_);
    entries_[{method, path}].push_back(Entry{std::move(fault), times});
}

std::optional<Fault> FaultScript::take(const std::string& method, const std::string& path)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({method, path});
    if (found == entries_.end())
        return std::nullopt;
    std::deque<Entry>& queue = found->second;
    Fault fault = queue.front().fault;
    // add() refuses counts below 1, so this lands exactly on 0.
    if (--queue.front().remaining == 0)
        queue.pop_front();
    if (queue.empty())
        entries_.erase(found);
    return fault;
}

} // namespace keldra::devserver
