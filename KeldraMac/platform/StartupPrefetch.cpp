#include "platform/StartupPrefetch.h"

#include "core/LogRedactor.h"
#include "platform/AwayFromProcessor.h"
#include "platform/Keychain.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <functional>
#include <future>
#include <memory>

#include <pthread.h>

namespace keldra {

namespace {

// Set once, on the main thread, before any other thread reads it. The thread itself is detached:
// an exit that does not come through main's end must not meet a thread still to be joined.
std::shared_future<void> fontConfigurationRead;

// Runs a reading on the global pool, away from the processor of the thread that starts it: the
// pool thread that takes it may run where the main thread does (AwayFromProcessor). Only for
// readings that make no thread.
void startAside(std::function<void()> reading)
{
    QThreadPool::globalInstance()->start([processor = sched_getcpu(), reading = std::move(reading)] {
        const AwayFromProcessor away(processor);
        reading();
    });
}

void* readFontConfiguration(void* task)
{
    const std::unique_ptr<std::packaged_task<void()>> read(static_cast<std::packaged_task<void()>*>(task));
    (*read)();
    return nullptr;
}

} // namespace

void startFontConfigurationRead()
{
    if (fontConfigurationRead.valid())
        return;
    auto read = std::make_unique<std::packaged_task<void()>>([] { FcInit(); });
    fontConfigurationRead = read->get_future().share();
    // Made with its processors set, it never runs on the main thread's (AwayFromProcessor); it ends
    // with the reading.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    cpu_set_t others;
    if (AwayFromProcessor::othersThan(sched_getcpu(), others))
        pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &readFontConfiguration, read.get()) == 0)
        read.release();
    else
        (*read)();
    pthread_attr_destroy(&attributes);
}

void prefetchBeforeApplication()
{
    startFontConfigurationRead();
    // Making the application object logs its first messages already.
    startAside(&log_redactor::prepare);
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
    // Not aside: the first connection makes the bus's own thread, which would keep the restriction.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    // Likewise the system bus, where the sleep watcher listens as the window opens.
    QThreadPool::globalInstance()->start([] { QDBusConnection::systemBus(); });
    // The window needs the fonts once it lays out; of these readings it is the longest.
    startAside([] {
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
