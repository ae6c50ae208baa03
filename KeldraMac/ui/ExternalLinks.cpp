/*
 * Hands a URL to the desktop only when it is valid, names a host and uses http or https.
 */
#include "ui/ExternalLinks.h"

#include <QDesktopServices>

namespace keldra::ExternalLinks {

bool isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool open(const QUrl& url)
{
    return isOpenable(url) && QDesktopServices::openUrl(url);
}

} // namespace keldra::ExternalLinks
