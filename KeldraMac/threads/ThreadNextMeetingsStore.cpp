#include "threads/ThreadNextMeetingsStore.h"

namespace keldra {

ThreadNextMeetingsStore& ThreadNextMeetingsStore::shared()
{
    static ThreadNextMeetingsStore* const store = new ThreadNextMeetingsStore;
    return *store;
}

void ThreadNextMeetingsStore::setMeetings(std::map<QString, ThreadNextMeeting> meetings)
{
    if (meetings == meetings_)
        return;
    meetings_ = std::move(meetings);
    emit meetingsChanged();
}

} // namespace keldra
