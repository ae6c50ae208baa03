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

// Zones without "/" (UTC, GMT) are never reported: the digest needs a region.
QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId, QString server, Defaults& defaults, QString timeZone)
{
    const QString key = QString::fromLatin1(keyPrefix) + server + u'|' + userId;
    if (!timeZone.contains(u'/') || defaults.string(key) == timeZone)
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
