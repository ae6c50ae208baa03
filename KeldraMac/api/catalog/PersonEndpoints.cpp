/*
 * Serves the person page with a GET whose query carries the addresses and name, and a POST whose
 * reply is unwrapped to its links.
 */
#include "api/catalog/PersonEndpoints.h"

#include "core/JsonCoder.h"

#include <QStringList>
#include <QUrl>

namespace keldra {

// "a+b c" becomes "a%2Bb%20c". The escaped text is plain ASCII, so reading it as Latin-1 loses
// nothing.
QString PersonEndpoints::encodeQueryValue(const QString& text)
{
    // A query's own characters, but for the four that part or end one: "&", "=", "+" and "#".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*,/:;?@"));
}

QString PersonEndpoints::interactionsPath(const std::vector<QString>& addresses, const QString& name)
{
    QStringList parameters;
    // Each address gets its own "address=" parameter, in the given order with duplicates kept.
    // Values are encoded before joining, so a "&" inside one cannot split the query.
    for (const QString& address : addresses)
        parameters.append(QStringLiteral("address=") + encodeQueryValue(address));
    if (!name.isEmpty())
        parameters.append(QStringLiteral("name=") + encodeQueryValue(name));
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
