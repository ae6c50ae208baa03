#include "platform/StartupPrefetch.h"

#include "core/LogRedactor.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QThreadPool>

namespace keldra {

void prefetchForFirstPaint()
{
    // The session bus connects synchronously on first use, mostly waiting on the bus: the appearance
    // and the notifications use it before the first paint.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    // The window needs the fonts once it lays out; of these readings it is the longest.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QThreadPool::globalInstance()->start(&log_redactor::prepare);
}

void waitForStartupPrefetch()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace keldra
