#include "SessionCleanup.h"

#include "api/APITransport.h"
#include "core/Defaults.h"
#include "logging/AxiomLogger.h"
#include "logging/CrashReporter.h"
#include "platform/URLSession.h"
#include "storage/CacheManagerProvider.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace keldra {

namespace {

QNetworkAccessManager& sharedManager()
{
    return APITransport::sharedSession()->manager();
}

} // namespace

QCoro::Task<void> ProgramSessionCleanup::clearModelCache()
{
    if (const auto manager = CacheManagerProvider::shared().manager())
        co_await manager->backgroundActor().clearAll();
}

void ProgramSessionCleanup::clearURLCacheAndCookies()
{
    QNetworkAccessManager& manager = sharedManager();
    if (QAbstractNetworkCache* cache = manager.cache())
        cache->clear();
    // A fresh jar holds no cookie; the manager takes ownership of it and drops the old one.
    manager.setCookieJar(new QNetworkCookieJar);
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
    AxiomLogger::shared()->clearPending();
    co_return;
}

QCoro::Task<int> ProgramSessionCleanup::removeCookieRecords(QString host)
{
    QNetworkCookieJar* jar = sharedManager().cookieJar();
    int removed = 0;
    if (!jar || host.isEmpty())
        co_return removed;
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(host);
        for (const QNetworkCookie& cookie : jar->cookiesForUrl(url))
            removed += jar->deleteCookie(cookie) ? 1 : 0;
    }
    co_return removed;
}

} // namespace keldra
