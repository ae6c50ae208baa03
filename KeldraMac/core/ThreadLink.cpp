#include "ThreadLink.h"

#include "core/LinkPath.h"

#include <QUrlQuery>

namespace keldra {

std::optional<ThreadLink> ThreadLink::fromURL(const QUrl& url, const QString& webDomain)
{
    std::optional<LinkPath> path = LinkPath::parse(url, webDomain);
    if (!path)
        return std::nullopt;
    // A web link only counts under the "app" or "open" prefix.
    if (!path->dropLeadingPrefix() && path->isWebLink)
        return std::nullopt;
    if (path->pieces.size() < 2 || path->pieces.first() != u"threads")
        return std::nullopt;
    const QString threadId = QUrl::fromPercentEncoding(path->pieces.at(1).toUtf8());
    if (threadId.isEmpty())
        return std::nullopt;
    bool playBriefing = false;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        playBriefing = playBriefing || (name == u"play" && value == u"briefing");
    return ThreadLink{threadId, playBriefing};
}

std::optional<ThreadLink> ThreadLink::fromURL(const QUrl& url)
{
    return fromURL(url, LinkPath::defaultWebDomain());
}

} // namespace keldra
