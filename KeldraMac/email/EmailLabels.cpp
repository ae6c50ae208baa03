#include "email/EmailLabels.h"

#include "core/ServerDate.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace keldra {

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate icuDate(Timestamp instant)
{
    return UDate(std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count());
}

void setZone(icu::DateFormat& format, const QTimeZone& zone)
{
    const QByteArray id = zone.id();
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString())));
}

QString formatted(std::unique_ptr<icu::DateFormat> format, Timestamp instant, const QTimeZone* zone)
{
    if (!format)
        return {};
    if (zone)
        setZone(*format, *zone);
    icu::UnicodeString text;
    format->format(icuDate(instant), text);
    return fromIcu(text);
}

// The locale's own pattern for the fields of a skeleton ("MMMd", "yMMMd").
std::unique_ptr<icu::DateFormat> skeletonFormat(const char* skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

QString trimmedOf(const QString& text, const QString& characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString emailSenderName(const QString& from)
{
    const QString trimmed = from.trimmed();
    const qsizetype open = trimmed.indexOf(u'<');
    if (open < 0)
        return trimmed.isEmpty() ? QStringLiteral("Unknown sender") : trimmed;
    const QString name = trimmedOf(trimmed.left(open), QStringLiteral(" \"'"));
    if (!name.isEmpty())
        return name;
    return trimmedOf(trimmed.mid(open + 1), QStringLiteral("<>"));
}

QString emailDateTime(const QString& date)
{
    if (date.isEmpty())
        return {};
    const auto instant = parseServerDate(date);
    if (!instant)
        return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    return formatted(std::move(format), *instant, nullptr);
}

QString emailAbbreviatedDate(Timestamp instant)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium));
    return formatted(std::move(format), instant, nullptr);
}

QString emailListDate(const QString& date, Timestamp now, const QTimeZone& zone)
{
    if (date.isEmpty())
        return {};
    const auto instant = parseServerDate(date);
    if (!instant)
        return {};
    const QDate day = timestamp::toQDateTime(*instant).toTimeZone(zone).date();
    const QDate today = timestamp::toQDateTime(now).toTimeZone(zone).date();
    if (day == today) {
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
        return formatted(std::move(format), *instant, &zone);
    }
    return formatted(skeletonFormat(day.year() == today.year() ? "MMMd" : "yMMMd"), *instant, &zone);
}

} // namespace keldra
