#include "api/catalog/CalendarEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<std::vector<CalendarWindowEvent>> CalendarEndpoints::calendarEvents(Timestamp from, Timestamp to) const
{
    QString path = QStringLiteral("/api/private/mobile/calendar/events?from=")
        + APIClient::queryValue(timestamp::formatInternetDateTime(from)) + QStringLiteral("&to=")
        + APIClient::queryValue(timestamp::formatInternetDateTime(to));
    CalendarWindowResponse response = co_await client_.get<CalendarWindowResponse>(std::move(path));
    co_return std::move(response.events);
}

} // namespace keldra
