#include "ServerDate.h"

#include "core/DigitReader.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <chrono>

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

// Exactly `count` ASCII digits from `at` as a number, or -1.
int digitsAt(std::string_view text, std::size_t at, int count)
{
    int value = 0;
    for (std::size_t i = at; i < at + std::size_t(count); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The forms the synced tables hold, read from their bytes: "YYYY-MM-DD hh:mm:ss" with an optional
// ".fff" and an optional "Z", or with "T" and a "Z". Any other text has no value here.
std::optional<Timestamp> readPlainForm(std::string_view text)
{
    constexpr std::size_t fieldsEnd = 19;
    if (text.size() < fieldsEnd || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const char separator = text[10];
    std::size_t at = fieldsEnd;
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        millis = text.size() >= at + 4 ? digitsAt(text, at + 1, 3) : -1;
        at += 4;
    }
    const bool zone = at < text.size() && text[at] == 'Z';
    at += zone ? 1 : 0;
    if (millis < 0 || at != text.size() || (separator != ' ' && (separator != 'T' || !zone)))
        return std::nullopt;
    const std::array<int, 6> f{digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                               digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    if (std::any_of(f.begin(), f.end(), [](int field) { return field < 0; }))
        return std::nullopt;
    const DigitReader::DateTimeFields fields{f[0], f[1], f[2], f[3], f[4], f[5]};
    return instantOf(fields, millis, minutes{0});
}

} // namespace

QString normalizeFractionalSeconds(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text;
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isNumber())
        ++end;
    const qsizetype runLength = end - dot - 1;
    // The server's own form already has three digits: nothing to copy.
    if (runLength == 0 || runLength == 3)
        return text;
    QString result = text.left(dot + 1);
    result += QStringView(text).mid(dot + 1, std::min<qsizetype>(runLength, 3));
    for (qsizetype i = runLength; i < 3; ++i)
        result += u'0';
    result += QStringView(text).mid(end);
    return result;
}

std::optional<Timestamp> parseServerDate(const QString& text)
{
    const QString normalized = normalizeFractionalSeconds(text);
    for (const auto& form : serverDateForms) {
        if (!marksFit(normalized, form))
            continue;
        if (auto instant = readForm(normalized, form))
            return instant;
    }
    return timestamp::parseInternetDateTime(text, false);
}

std::optional<Timestamp> parseServerDate(std::string_view utf8)
{
    if (const std::optional<Timestamp> plain = readPlainForm(utf8))
        return plain;
    return parseServerDate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace keldra
