#include "platform/StartupPrefetch.h"

#include "core/LogRedactor.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QImageReader>
#include <QThreadPool>

namespace keldra {

void prefetchForFirstPaint()
{
    // The session bus connects synchronously on first use, mostly waiting on the bus: the appearance
    // and the notifications use it before the first paint.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    // Side by side: the window needs the plugins first, while it builds, and the fonts once it lays out.
    QThreadPool::globalInstance()->start([] {
        // Bytes that no format recognises: telling their format asks every plugin, which opens all.
        QByteArray unknown("not an image");
        QBuffer bytes(&unknown);
        QImageReader(&bytes).format();
    });
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QThreadPool::globalInstance()->start(&log_redactor::prepare);
}

void waitForStartupPrefetch()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace keldra
