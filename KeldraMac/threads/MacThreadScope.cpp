#include "threads/MacThreadScope.h"

#include <algorithm>
#include <array>

namespace keldra::mac_thread_scope {

namespace {

void appendSection(std::vector<ThreadTrack>& result, const std::vector<ThreadTrack>& threads,
                   ThreadListSection section)
{
    std::copy_if(threads.begin(), threads.end(), std::back_inserter(result),
                 [section](const ThreadTrack& track) { return track.section == section; });
}

} // namespace

std::vector<ThreadTrack> tracks(MacThreadScope scope, const std::vector<ThreadTrack>& threads)
{
    std::vector<ThreadTrack> result;
    switch (scope) {
    case MacThreadScope::all:
        for (const ThreadListSection section :
             std::array{ThreadListSection::action, ThreadListSection::other, ThreadListSection::resolved})
            appendSection(result, threads, section);
        break;
    case MacThreadScope::action:
        appendSection(result, threads, ThreadListSection::action);
        break;
    case MacThreadScope::other:
        appendSection(result, threads, ThreadListSection::other);
        break;
    case MacThreadScope::resolved:
        appendSection(result, threads, ThreadListSection::resolved);
        break;
    case MacThreadScope::archived:
        break;
    }
    return result;
}

} // namespace keldra::mac_thread_scope
