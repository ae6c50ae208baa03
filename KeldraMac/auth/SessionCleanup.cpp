#include "SessionCleanup.h"

#include "api/APITransport.h"
#include "core/Defaults.h"
#include "logging/AxiomLogger.h"
#include "logging/CrashReporter.h"
#include "platform/URLSession.h"
#include "storage/CacheManagerProvider.h"


namespace keldra {

namespace {

NetworkClient& sharedClient()
{
    return APITransport::sharedSession()->client();
}

} // namespace

QCoro::Task<void> ProgramSessionCleanup::clearModelCache()
{
    if (const auto manager = CacheManagerProvider::shared().manager())
        co_await manager->backgroundActor().clearAll();
}

void ProgramSessionCleanup::clearURLCacheAndCookies()
{
    sharedClient().clearCacheAndCookies();
}

namespace {

std::function<void()>& emailRecentsClearing()
{
    static std::function<void()> clearing;
    return clearing;
}

} // namespace

void ProgramSessionCleanup::setEmailRecentsClearing(std::function<void()> clearing)
{
    emailRecentsClearing() = std::move(clearing);
}

void ProgramSessionCleanup::clearEmailRecents()
{
    if (emailRecentsClearing())
        emailRecentsClearing()();
    else
        Defaults::shared().remove(QStringLiteral("emails.recentlyOpened.v1"));
}

QCoro::Task<void> ProgramSessionCleanup::clearCrashLog()
{
    CrashReporter::shared().clearLog();
    co_return;
}

QCoro::Task<void> ProgramSessionCleanup::clearPendingLogs()
{
    AxiomLogger::shared()->clearPending();
    co_return;
}

QCoro::Task<int> ProgramSessionCleanup::removeCookieRecords(QString host)
{
    co_return sharedClient().removeCookies(host);
}

} // namespace keldra
