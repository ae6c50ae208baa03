/*
 * Reads the settings record with GET and changes it with PATCH, all on one path. A change body
 * names only the settings it touches, and each call returns the record decoded from the reply.
 * Changes of one member share a template body; the calendar pair has its own.
 */
#include "api/catalog/SettingsEndpoints.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString settingsPath = QStringLiteral("/api/private/mobile/settings");

// A change body of one member.
template <class T>
struct SettingChange {
    // The pointer is kept, not the text, so the key must outlive the body. The string literals
    // used below do.
    const char* key;
    T value;
};

template <class T>
void to_json(json::Json& j, const SettingChange<T>& change)
{
    j = json::Json::object();
    json::put(j, change.key, change.value);
}

struct CalendarSettingsChange {
    std::optional<bool> autoLink;
    std::optional<bool> otherEvents;
};

void to_json(json::Json& j, const CalendarSettingsChange& change)
{
    j = json::Json::object();
    // A member without a value is left out: autoLink true with otherEvents none gives
    // {"calendarAutoLink":true}.
    json::put(j, "calendarAutoLink", change.autoLink);
    json::put(j, "calendarOtherEvents", change.otherEvents);
}

} // namespace

QCoro::Task<UserSettingsResponse> SettingsEndpoints::userSettings() const
{
    // The shared path is const, so a local copy is made that can be moved into the call.
    QString path = settingsPath;
    co_return co_await client_.get<UserSettingsResponse>(std::move(path));
}

QCoro::Task<UserSettingsResponse> SettingsEndpoints::setGmailDraftSync(bool on) const
{
    QString path = settingsPath;
    SettingChange<bool> body{"gmailDraftSync", on};
    co_return co_await client_.patch<UserSettingsResponse>(std::move(path), body);
}

QCoro::Task<UserSettingsResponse> SettingsEndpoints::setInboxDepth(qint64 depth) const
{
    QString path = settingsPath;
    SettingChange<qint64> body{"inboxDepth", depth};
    co_return co_await client_.patch<UserSettingsResponse>(std::move(path), body);
}

QCoro::Task<UserSettingsResponse> SettingsEndpoints::setNotebookAgentBudget(double usd, double minutes) const
{
    QString path = settingsPath;
    // Both amounts travel as one value under one key, so a caller who changes only one must pass
    // the current value of the other too.
    SettingChange<NotebookAgentBudget> body{"notebookAgentBudget", {usd, minutes}};
    co_return co_await client_.patch<UserSettingsResponse>(std::move(path), body);
}

QCoro::Task<UserSettingsResponse> SettingsEndpoints::updateCalendarSettings(std::optional<bool> autoLink,
                                                                          std::optional<bool> otherEvents) const
{
    QString path = settingsPath;
    CalendarSettingsChange body{autoLink, otherEvents};
    co_return co_await client_.patch<UserSettingsResponse>(std::move(path), body);
}

} // namespace keldra
