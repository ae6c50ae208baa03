#include "platform/StartupPrefetch.h"

#include "core/LogRedactor.h"
#include "platform/Keychain.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <future>
#include <thread>

namespace keldra {

namespace {

// Set once, on the main thread, before any other thread reads it. The thread itself is detached:
// an exit that does not come through main's end must not meet a thread still to be joined.
std::shared_future<void> fontConfigurationRead;

} // namespace

void startFontConfigurationRead()
{
    if (fontConfigurationRead.valid())
        return;
    std::packaged_task<void()> read([] { FcInit(); });
    fontConfigurationRead = read.get_future().share();
    std::thread(std::move(read)).detach();
}

void prefetchBeforeApplication()
{
    startFontConfigurationRead();
    // Making the application object logs its first messages already.
    QThreadPool::globalInstance()->start(&log_redactor::prepare);
}

void waitForFontConfiguration()
{
    if (fontConfigurationRead.valid())
        fontConfigurationRead.wait();
}

void prefetchForFirstPaint()
{
    // The session bus connects synchronously on first use, mostly waiting on the bus: the appearance
    // and the notifications use it before the first paint.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    // Likewise the system bus, where the sleep watcher listens as the window opens.
    QThreadPool::globalInstance()->start([] { QDBusConnection::systemBus(); });
    // The window needs the fonts once it lays out; of these readings it is the longest.
    QThreadPool::globalInstance()->start([] {
        waitForFontConfiguration();
        QFontDatabase::families();
    });
}

void prefetchForSession()
{
    QThreadPool::globalInstance()->start(&SecretServiceKeychain::prepare);
}

void waitForStartupPrefetch()
{
    QThreadPool::globalInstance()->waitForDone();
    waitForFontConfiguration();
}

} // namespace keldra
