/*
 * Carries the calendar interface over to the backend client. through() hands out the client-backed
 * class behind the abstract type; each method builds an endpoints object for the one call, starts
 * the request and awaits it, so an exception from the request passes on to the caller.
 */
#include "memories/MemoryCalendarLinking.h"

#include "api/APIClient.h"
#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/MemoryEndpoints.h"

namespace keldra {

namespace {

class ClientCalendarLinking : public MemoryCalendarLinking {
public:
    explicit ClientCalendarLinking(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    // Each call holds its own copy of the client's handle, so the client outlives the request.
    QCoro::Task<std::vector<CalendarWindowEvent>> calendarEvents(Timestamp from, Timestamp to) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const CalendarEndpoints endpoints(*client);
        // From here on only locals and parameters are used, so this object may go away while the
        // request is suspended.
        auto loading = endpoints.calendarEvents(from, to);
        co_return co_await std::move(loading);
    }

    // Both arguments come by value: they live in the coroutine's frame and can be moved on.
    QCoro::Task<void> linkCalendarEvent(QString memoryId, MemoryCalendarLinkTarget target) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto linking = endpoints.linkCalendarEvent(std::move(memoryId), std::move(target), false);
        co_await std::move(linking);
    }

    QCoro::Task<void> unlinkCalendarEvent(QString memoryId) override
    {
        const std::shared_ptr<APIClient> client = client_;
        const MemoryEndpoints endpoints(*client);
        auto unlinking = endpoints.unlinkCalendarEvent(std::move(memoryId));
        co_await std::move(unlinking);
    }

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace

std::shared_ptr<MemoryCalendarLinking> MemoryCalendarLinking::through(std::shared_ptr<APIClient> client)
{
    return std::make_shared<ClientCalendarLinking>(std::move(client));
}

} // namespace keldra
