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

    const year_month_day date{year{t->year}, month{unsigned(t->month)}, day{unsigned(t->day)}};
    if (!date.ok() || t->hour > 23 || t->minute > 59 || t->second > 59)
        return std::nullopt;
    const auto local = sys_days{date} + hours{t->hour} + minutes{t->minute} + seconds{t->second} + milliseconds{millis};
    return time_point_cast<microseconds>(local - zone);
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
    // The fixed forms are ASCII and short: widened on the stack they need no text made.
    std::array<char16_t, 40> wide;
    bool ascii = utf8.size() <= wide.size();
    for (std::size_t index = 0; ascii && index < utf8.size(); ++index) {
        const auto byte = static_cast<unsigned char>(utf8[index]);
        ascii = byte < 0x80;
        wide[index] = byte;
    }
    if (ascii) {
        const QStringView text(wide.data(), qsizetype(utf8.size()));
        if (hasServerFraction(text)) {
            if (auto instant = readForms(text))
                return instant;
        }
    }
    return parseServerDate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace keldra
