#pragma once

#include "core/JsonFwd.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;
class Defaults;

// Tells the backend the machine's time zone, which it composes the daily digest in, once per
// server, user and zone. Every failure is silent: the report is tried again at the next activation.
namespace DeviceTimeZoneReporter {

struct Settings {
    QString timeZone;
};

// The reply, of which nothing is used.
struct Ignored {};

inline constexpr char keyPrefix[] = "keldra.reportedTimeZone|";
inline constexpr char path[] = "/api/private/cli/v1/digest/settings";

// The current base URL and the standard defaults. Main thread.
QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId);
QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId, QString server, Defaults& defaults);
// The same for a given zone identifier instead of the machine's.
QCoro::Task<void> reportIfNeeded(const APIClient& api, QString userId, QString server, Defaults& defaults, QString timeZone);

void to_json(json::Json& j, const Settings& settings);
void from_json(const json::Json& j, Ignored& ignored);

} // namespace DeviceTimeZoneReporter

} // namespace keldra
