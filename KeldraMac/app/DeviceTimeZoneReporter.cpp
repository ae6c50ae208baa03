#include "app/DeviceTimeZoneReporter.h"

#include "api/APIClient.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "core/ServerEnvironment.h"

#include <QTimeZone>

namespace keldra::DeviceTimeZoneReporter {

QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId)
{
    const QString server = server_environment::currentBaseURL().toString();
    co_await reportIfNeeded(api, std::move(userId), server, Defaults::shared());
}

QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId, QString server, Defaults& defaults)
{
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    co_await reportIfNeeded(api, std::move(userId), std::move(server), defaults, zone);
}

namespace {

// Only area/location zones name a region, which the digest needs. UTC, GMT and the fixed offsets
// have no region: bare ("UTC") on some systems, in the tz database's "Etc" area here ("Etc/UTC",
// "Etc/GMT+5"), which a machine set to UTC reports.
bool namesARegion(const QString& timeZone)
{
    return timeZone.contains(u'/') && !timeZone.startsWith(QLatin1String("Etc/"));
}

} // namespace

QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId, QString server, Defaults& defaults, QString timeZone)
{
    const QString key = QString::fromLatin1(keyPrefix) + server + u'|' + userId;
    if (!namesARegion(timeZone) || defaults.string(key) == timeZone)
        co_return;
    try {
        Settings body{timeZone};
        co_await api.patch<Ignored>(QString::fromLatin1(path), std::move(body));
    } catch (...) {
        co_return;
    }
    defaults.setString(key, timeZone);
}

void to_json(json::Json& j, const Settings& settings)
{
    j = json::Json::object();
    json::put(j, "timeZone", settings.timeZone);
}

void from_json(const json::Json&, Ignored&) {}

} // namespace keldra::DeviceTimeZoneReporter
