#include "DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <tuple>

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

// Making a formatter costs far more than formatting one date, and lists format thousands with
// a few patterns. ICU formatters must not be shared between threads: each thread keeps its own.
icu::SimpleDateFormat* cachedFormatter(const QString& pattern, const QTimeZone& zone, const QLocale& locale)
{
    using Key = std::tuple<QString, QByteArray, QString>;
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    Key key{pattern, zone.id(), locale.name()};
    const auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        toUnicode(pattern), icu::Locale(locale.name().toUtf8().constData()), status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(QString::fromUtf8(zone.id()))));
    return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

} // namespace

QString format(Timestamp instant, const QString& pattern, const QTimeZone& zone, const QLocale& locale)
{
    icu::SimpleDateFormat* formatter = cachedFormatter(pattern, zone, locale);
    if (!formatter)
        return QString();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(millis.count()), text);
    return fromUnicode(text);
}

} // namespace keldra::date_formatter
