/*
 * Sorts a link by its scheme, compared without regard to case, and cuts its path into pieces. Web
 * links must be on the caller's domain; own-scheme links put the host in front of the path. A
 * caller may then strip one leading prefix from the result.
 */
#include "LinkPath.h"

#include "BundleInfoValues.h"
#include "core/WrittenURL.h"

namespace keldra {

std::optional<LinkPath> LinkPath::parse(const WrittenURL& url, const QString& webDomain)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    LinkPath link;
    QString path;
    if (scheme == u"https" || scheme == u"http") {
        const QString host = url.host().toLower();
        const QString domain = webDomain.toLower();
        // The dot before the domain matters: with "example.com", the host "app.example.com" passes
        // and "notexample.com" does not.
        if (host.isEmpty() || (host != domain && !host.endsWith(u'.' + domain)))
            return std::nullopt;
        link.isWebLink = true;
        path = url.path();
    } else if (scheme == u"ai.keldraapp.ios" || scheme == u"ai.keldraapp.mac") {
        path = u'/' + url.host() + url.path();
    } else {
        return std::nullopt;
    }
    link.pieces = path.split(u'/', Qt::SkipEmptyParts);
    return link;
}

QString LinkPath::defaultWebDomain()
{
    return QString::fromUtf8(bundle::webDomain);
}

bool LinkPath::dropLeadingPrefix()
{
    if (pieces.isEmpty() || (pieces.first() != u"app" && pieces.first() != u"open"))
        return false;
    pieces.removeFirst();
    return true;
}

} // namespace keldra
