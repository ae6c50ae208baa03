#include "ThreadLink.h"

#include "core/LinkPath.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace keldra {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The piece with its escapes decoded, or none when an escape is broken or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString& piece)
{
    for (qsizetype i = piece.indexOf(u'%'); i >= 0; i = piece.indexOf(u'%', i + 1)) {
        if (i + 2 >= piece.size() || !isHexDigit(piece.at(i + 1)) || !isHexDigit(piece.at(i + 2)))
            return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArray::fromPercentEncoding(piece.toUtf8()));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

std::optional<ThreadLink> ThreadLink::fromURL(const WrittenURL& url, const QString& webDomain)
{
    std::optional<LinkPath> path = LinkPath::parse(url, webDomain);
    if (!path)
        return std::nullopt;
    // A web link only counts under the "app" or "open" prefix.
    if (!path->dropLeadingPrefix() && path->isWebLink)
        return std::nullopt;
    if (path->pieces.size() < 2 || path->pieces.first() != u"threads")
        return std::nullopt;
    // The id is decoded ("a%2Fb" is "a/b"): whoever puts it in a request path encodes it again.
    const std::optional<QString> threadId = percentDecoded(path->pieces.at(1));
    if (!threadId || threadId->isEmpty())
        return std::nullopt;
    bool playBriefing = false;
    for (const auto& [name, value] : QUrlQuery(url.url()).queryItems(QUrl::FullyDecoded))
        playBriefing = playBriefing || (name == u"play" && value == u"briefing");
    return ThreadLink{*threadId, playBriefing};
}

std::optional<ThreadLink> ThreadLink::fromURL(const WrittenURL& url)
{
    return fromURL(url, LinkPath::defaultWebDomain());
}

} // namespace keldra
