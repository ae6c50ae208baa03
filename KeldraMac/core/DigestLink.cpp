/*
 * Turns a link into a digest request and holds the latest one until it is taken. A path is
 * accepted only when exactly two pieces, "digest" and a date, remain after dropLeadingPrefix. The
 * pending functions share one static slot that has no lock.
 */
#include "core/DigestLink.h"

#include "core/LinkPath.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

std::optional<DigestLink>& pendingSlot()
{
    static std::optional<DigestLink> slot;
    return slot;
}

// One matching item is enough when a name repeats: "listen=0&listen=1" counts as listening.
bool queryHas(const QUrl& url, const QString& name, const QString& value)
{
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    return std::any_of(items.begin(), items.end(),
                       [&](const auto& item) { return item.first == name && item.second == value; });
}

} // namespace

std::optional<DigestLink> DigestLink::fromURL(const WrittenURL& url, const QString& webDomain)
{
    std::optional<LinkPath> path = LinkPath::parse(url, webDomain);
    if (!path)
        return std::nullopt;
    path->dropLeadingPrefix();
    if (path->pieces.size() != 2 || path->pieces.first() != u"digest")
        return std::nullopt;
    // Only the shape is tested, so "2024-13-45" passes; whoever uses the date must still expect a
    // day that does not exist.
    static const QRegularExpression datePattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString& date = path->pieces.at(1);
    if (!datePattern.match(date).hasMatch())
        return std::nullopt;
    return DigestLink{date, queryHas(url.url(), QStringLiteral("listen"), QStringLiteral("1"))};
}

std::optional<DigestLink> DigestLink::fromURL(const WrittenURL& url)
{
    return fromURL(url, LinkPath::defaultWebDomain());
}

void DigestLink::setPending(DigestLink link)
{
    pendingSlot() = std::move(link);
}

std::optional<DigestLink> DigestLink::takePending()
{
    return std::exchange(pendingSlot(), std::nullopt);
}

const std::optional<DigestLink>& DigestLink::pending()
{
    return pendingSlot();
}

} // namespace keldra
