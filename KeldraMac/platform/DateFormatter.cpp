#include "DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace keldra::date_formatter {

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString format(Timestamp instant, const QString& pattern, const QTimeZone& zone, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toUnicode(pattern), icu::Locale(locale.name().toUtf8().constData()),
                                    status);
    if (U_FAILURE(status))
        return QString();
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(QString::fromUtf8(zone.id()))));
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    icu::UnicodeString text;
    formatter.format(static_cast<UDate>(millis.count()), text);
    return fromUnicode(text);
}

} // namespace keldra::date_formatter
