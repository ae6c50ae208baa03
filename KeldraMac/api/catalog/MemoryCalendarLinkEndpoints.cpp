/*
 * Links a memory to a calendar event, or turns an event down for it, through one address per
 * memory. Linking PUTs a body, while rejecting sends a DELETE that carries the event id in the
 * query.
 */
#include "api/catalog/MemoryCalendarLinkEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString linkPath(const QString& memoryId)
{
    return QStringLiteral("/api/private/mobile/memories/") + APIClient::pathSegment(memoryId)
        + QStringLiteral("/calendar-link");
}

} // namespace

QCoro::Task<void> MemoryCalendarLinkEndpoints::linkCalendarEvent(QString memoryId, MemoryCalendarLinkTarget target,
                                                                 bool isAutomatic) const
{
    QString path = linkPath(memoryId);
    MemoryCalendarLinkRequest body{std::move(target), isAutomatic};
    co_await client_.put<APIClient::EmptyResponse>(std::move(path), std::move(body));
}

QCoro::Task<void> MemoryCalendarLinkEndpoints::rejectCalendarEvent(QString memoryId, QString eventId) const
{
    // The encoded event id is added after linkPath has encoded the memory id, so "?reject=" stays
    // a query.
    QString path = linkPath(memoryId) + QStringLiteral("?reject=") + APIClient::strictQueryValue(eventId);
    co_await client_.delete_(std::move(path));
}

} // namespace keldra
