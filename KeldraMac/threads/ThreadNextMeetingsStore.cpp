#include "threads/ThreadNextMeetingsStore.h"

#include "api/catalog/ThreadEndpoints.h"

#include <chrono>
#include <exception>

namespace keldra {

namespace {

constexpr std::chrono::seconds readInterval{300};

} // namespace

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

QCoro::Task<void> ThreadNextMeetingsStore::refresh(std::shared_ptr<APIClient> api, bool force, Timestamp now)
{
    if (!api || reading_)
        co_return;
    // A last read later than now (the clock set back) counts as recent too.
    if (!force && lastRead_ && now - *lastRead_ < readInterval)
        co_return;
    const ThreadEndpoints endpoints(*api);
    reading_ = true;
    try {
        ThreadNextMeetingsResponse reply = co_await endpoints.threadNextMeetings();
        setMeetings(std::move(reply.meetings));
        lastRead_ = now;
    } catch (const std::exception&) {
        // The meetings shown stay; the next refresh tries again.
    }
    reading_ = false;
}

} // namespace keldra
