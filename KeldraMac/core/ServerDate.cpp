#include "ServerDate.h"

#include "core/DigitReader.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace keldra {

using namespace std::chrono;

namespace {

// One fixed server form: the separator between date and time, whether a three-digit fraction
// follows the seconds, and whether a zone designator ends the text (none means UTC).
struct ServerDateForm {
    char16_t separator;
    bool fraction;
    bool zone;
};

// The order matters: the first form that reads the whole text wins.
constexpr std::array<ServerDateForm, 6> serverDateForms{{
    {u' ', true, false},
    {u' ', false, false},
    {u' ', true, true},
    {u' ', false, true},
    {u'T', true, true},
    {u'T', false, true},
}};

// The fields have fixed widths, so the separator and the fraction's dot have fixed places: a form
// whose marks are not there cannot read the text, and is not tried.
bool marksFit(QStringView text, const ServerDateForm& form)
{
    constexpr qsizetype separatorAt = 10;
    constexpr qsizetype dotAt = 19;
    const bool dotted = text.size() > dotAt && text[dotAt] == u'.';
    return text.size() > separatorAt && text[separatorAt] == form.separator && dotted == form.fraction;
}

std::optional<Timestamp> instantOf(const DigitReader::DateTimeFields& t, int millis, minutes zone)
{
    const year_month_day date{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}};
    if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    const auto local = sys_days{date} + hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{millis};
    return time_point_cast<microseconds>(local - zone);
}

std::optional<Timestamp> readForm(QStringView text, const ServerDateForm& form)
{
    DigitReader in(text);
    const auto t = in.dateAndTime(form.separator);
    if (!t)
        return std::nullopt;
    int millis = 0;
    if (form.fraction) {
        const auto f = in.take(u'.') ? in.digits(3) : std::nullopt;
        if (!f)
            return std::nullopt;
        millis = *f;
    }
    minutes zone{0};
    if (form.zone) {
        const auto z = in.zoneOffsetMinutes(false);
        if (!z)
            return std::nullopt;
        zone = minutes{*z};
    }
    if (!in.atEnd())
        return std::nullopt;
    return instantOf(*t, millis, zone);
}

// The two digits at `at` as a number; the caller has checked that they are digits.
int twoDigitsAt(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// A zone designator that ends the text at `at`: "Z", or "+hh:mm", "-hh:mm" with or without the
// colon; its offset in minutes, none when it is anything else.
std::optional<int> plainZoneAt(std::string_view text, std::size_t at)
{
    if (text.size() == at + 1 && text[at] == 'Z')
        return 0;
    if (text.size() < at + 5 || (text[at] != '+' && text[at] != '-'))
        return std::nullopt;
    const std::size_t minutesAt = text[at + 3] == ':' ? at + 4 : at + 3;
    const auto isDigit = [&](std::size_t place) { return text[place] >= '0' && text[place] <= '9'; };
    if (text.size() != minutesAt + 2 || !isDigit(at + 1) || !isDigit(at + 2) || !isDigit(minutesAt) ||
        !isDigit(minutesAt + 1))
        return std::nullopt;
    const int hh = twoDigitsAt(text, at + 1);
    const int mm = twoDigitsAt(text, minutesAt);
    if (hh > 23 || mm > 59)
        return std::nullopt;
    return (text[at] == '-' ? -1 : 1) * (hh * 60 + mm);
}

// The forms the synced tables hold, read from their bytes: "YYYY-MM-DD hh:mm:ss" with an optional
// ".fff" and an optional zone, or with "T" and a zone. Any other text has no value here.
std::optional<Timestamp> readPlainForm(std::string_view text)
{
    constexpr std::size_t fieldsEnd = 19;
    static constexpr std::array<std::size_t, 17> digitPlaces{0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    constexpr std::size_t fieldDigits = 14;
    const auto isDigit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    if (text.size() < fieldsEnd || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':' ||
        !std::all_of(digitPlaces.begin(), digitPlaces.begin() + fieldDigits, isDigit))
        return std::nullopt;
    const char separator = text[10];
    std::size_t at = fieldsEnd;
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        if (text.size() < at + 4 || !std::all_of(digitPlaces.begin() + fieldDigits, digitPlaces.end(), isDigit))
            return std::nullopt;
        millis = (text[20] - '0') * 100 + twoDigitsAt(text, 21);
        at += 4;
    }
    const std::optional<int> zone = at < text.size() ? plainZoneAt(text, at) : std::optional(0);
    const bool zoned = at < text.size();
    if (!zone || (separator != ' ' && (separator != 'T' || !zoned)))
        return std::nullopt;
    const DigitReader::DateTimeFields fields{twoDigitsAt(text, 0) * 100 + twoDigitsAt(text, 2), twoDigitsAt(text, 5),
                                             twoDigitsAt(text, 8), twoDigitsAt(text, 11), twoDigitsAt(text, 14),
                                             twoDigitsAt(text, 17)};
    return instantOf(fields, millis, minutes{*zone});
}

std::optional<Timestamp> readForms(QStringView text)
{
    for (const auto& form : serverDateForms) {
        if (!marksFit(text, form))
            continue;
        if (auto instant = readForm(text, form))
            return instant;
    }
    return std::nullopt;
}

// Where the first "." is and where the digits after it end; none when there is no ".".
std::optional<std::pair<qsizetype, qsizetype>> fractionDigits(QStringView text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isNumber())
        ++end;
    return std::pair{dot, end};
}

// The server's own form has no fraction or three digits of one: nothing to normalize.
bool hasServerFraction(QStringView text)
{
    const auto digits = fractionDigits(text);
    return !digits || digits->second - digits->first - 1 == 0 || digits->second - digits->first - 1 == 3;
}

} // namespace

QString normalizeFractionalSeconds(const QString& text)
{
    if (hasServerFraction(text))
        return text;
    const auto [dot, end] = *fractionDigits(text);
    const qsizetype runLength = end - dot - 1;
    QString result = text.left(dot + 1);
    result += QStringView(text).mid(dot + 1, std::min<qsizetype>(runLength, 3));
    for (qsizetype i = runLength; i < 3; ++i)
        result += u'0';
    result += QStringView(text).mid(end);
    return result;
}

std::optional<Timestamp> parseServerDate(const QString& text)
{
    if (auto instant = readForms(normalizeFractionalSeconds(text)))
        return instant;
    return timestamp::parseInternetDateTime(text, false);
}

std::optional<Timestamp> parseServerDate(std::string_view utf8)
{
    if (const std::optional<Timestamp> plain = readPlainForm(utf8))
        return plain;
    // The plain reader knows every fixed form; the rest needs the text reader.
    return parseServerDate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace keldra
