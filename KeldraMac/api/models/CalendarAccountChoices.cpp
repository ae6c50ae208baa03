/*
 * Reads calendar accounts and the backfill answer from JSON and writes a single choice change.
 * Decoding nests from response to account to calendar, so one bad required member fails the whole
 * reply. The colour is kept as text and parsed only when colorValue is called.
 */
#include "api/models/CalendarAccountChoices.h"

#include "core/JsonCoder.h"

#include <cctype>

namespace keldra {

std::optional<int> CalendarChoice::colorValue() const
{
    // The length counts the "#": "#1A2B3C" passes, while "#FFF" and an eight-digit form with alpha
    // give none.
    if (!color || color->size() != 7 || !color->startsWith(u'#'))
        return std::nullopt;
    const QStringView digits = QStringView(*color).mid(1);
    // A sign takes one of the six places, so "#-00010" has five digits and yields -16.
    const bool sign = digits.front() == u'+' || digits.front() == u'-';
    // Checked by hand: the number parser would also take a "0x" prefix or spaces.
    for (qsizetype i = sign ? 1 : 0; i < digits.size(); ++i) {
        // The range test comes first because isxdigit is defined only for unsigned char values and
        // EOF.
        if (digits[i].unicode() > 0x7f || !std::isxdigit(digits[i].unicode()))
            return std::nullopt;
    }
    // Six hexadecimal digits reach 0xFFFFFF at most, so the conversion cannot overflow an int.
    return digits.toInt(nullptr, 16);
}

void from_json(const json::Json& j, CalendarChoice& choice)
{
    choice.calendarId = json::required<QString>(j, "calendarId");
    choice.name = json::required<QString>(j, "name");
    choice.color = json::optional<QString>(j, "color");
    choice.primary = json::required<bool>(j, "primary");
    choice.owned = json::required<bool>(j, "owned");
    choice.enabled = json::required<bool>(j, "enabled");
    choice.chosen = json::required<bool>(j, "chosen");
}

void from_json(const json::Json& j, CalendarAccountChoices& account)
{
    account.providerId = json::required<QString>(j, "providerId");
    account.email = json::optional<QString>(j, "email");
    // An empty array is a valid account without calendars; a missing key is an error.
    account.calendars = json::required<std::vector<CalendarChoice>>(j, "calendars");
}

void from_json(const json::Json& j, CalendarAccountsResponse& response)
{
    response.accounts = json::required<std::vector<CalendarAccountChoices>>(j, "accounts");
}

void from_json(const json::Json& j, CalendarBackfillResponse& response)
{
    response.queued = json::required<qint64>(j, "queued");
    response.days = json::optional<qint64>(j, "days");
    response.running = json::optional<bool>(j, "running");
}

void to_json(json::Json& j, const CalendarChoiceChange& change)
{
    j = json::Json::object();
    json::put(j, "providerId", change.providerId);
    json::put(j, "calendarId", change.calendarId);
    json::put(j, "enabled", change.enabled);
    json::put(j, "name", change.name);
}

} // namespace keldra
