#include "api/catalog/PersonEndpoints.h"

#include "core/JsonCoder.h"

#include <QStringList>

namespace keldra {

QString PersonEndpoints::interactionsPath(const std::vector<QString>& addresses, const QString& name)
{
    QStringList parameters;
    for (const QString& address : addresses)
        parameters.append(QStringLiteral("address=") + APIClient::queryValue(address));
    if (!name.isEmpty())
        parameters.append(QStringLiteral("name=") + APIClient::queryValue(name));
    return QStringLiteral("/api/private/people/interactions?") + parameters.join(QLatin1Char('&'));
}

QCoro::Task<PersonInteractions> PersonEndpoints::interactions(std::vector<QString> addresses, QString name) const
{
    co_return co_await client_.get<PersonInteractions>(interactionsPath(addresses, name));
}

QCoro::Task<PersonThreadLinks> PersonEndpoints::threadLinks(std::vector<QString> gmailThreadIds) const
{
    auto sending = client_.post<ThreadLinksWire>(QStringLiteral("/api/private/people/thread-links"),
                                                 ThreadLinksRequest{std::move(gmailThreadIds)});
    auto wire = co_await std::move(sending);
    co_return std::move(wire.links);
}

} // namespace keldra
