/*
 * Builds each calendar request, awaits it through the shared client and returns only the part of
 * the reply the caller needs. Reading the accounts and changing a choice share one path and one
 * reply type, GET for the first and PATCH for the second. Nothing is kept between calls, and a
 * failure of the client passes through unchanged.
 */
#include "api/catalog/CalendarEndpoints.h"

#include "api/APIClient.h"
#include "api/models/CalendarWindowResponse.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<std::vector<CalendarWindowEvent>> CalendarEndpoints::calendarEvents(Timestamp from, Timestamp to) const
{
    const QString path = QStringLiteral("/api/private/mobile/calendar/events?from=")
        + APIClient::queryValue(timestamp::formatInternetDateTime(from)) + QStringLiteral("&to=")
        + APIClient::queryValue(timestamp::formatInternetDateTime(to));
    CalendarWindowResponse reply = co_await client_.get<CalendarWindowResponse>(path);
    // `reply.events` is a member, so co_return would copy the vector without the explicit move.
    co_return std::move(reply.events);
}

QCoro::Task<std::vector<CalendarAccountChoices>> CalendarEndpoints::calendarAccounts() const
{
    QString path = QStringLiteral("/api/private/mobile/calendars");
    CalendarAccountsResponse reply = co_await client_.get<CalendarAccountsResponse>(std::move(path));
    co_return std::move(reply.accounts);
}

QCoro::Task<std::vector<CalendarAccountChoices>> CalendarEndpoints::setCalendarChoice(CalendarChoiceChange change) const
{
    QString path = QStringLiteral("/api/private/mobile/calendars");
    CalendarAccountsResponse reply = co_await client_.patch<CalendarAccountsResponse>(std::move(path), std::move(change));
    co_return std::move(reply.accounts);
}

QCoro::Task<CalendarBackfillResponse> CalendarEndpoints::startCalendarBackfill() const
{
    QString path = QStringLiteral("/api/private/mobile/calendars/backfill");
    co_return co_await client_.post<CalendarBackfillResponse>(std::move(path), EmptyBody{});
}

// The identifier is a reference, so it is read only before the first suspension; after the await
// the caller's string may be gone.
QCoro::Task<void> CalendarEndpoints::disconnectCalendarAccount(const QString& providerId) const
{
    // Written as a query value: "&", "=" and "+" in an identifier would otherwise change the query.
    QString path = QStringLiteral("/api/private/providers/calendars?providerId=") + APIClient::queryValue(providerId);
    co_await client_.delete_(std::move(path));
}

} // namespace keldra
