/*
 * Makes the short sender and date labels of an email. Dates that arrive as text are parsed first,
 * and an empty or unreadable one gives an empty label; the wording itself is left to the date
 * formatter with the default locale.
 */
#include "email/EmailLabels.h"

#include "core/ServerDate.h"
#include "platform/DateFormatter.h"

#include <QLocale>

namespace keldra {

namespace {

// Cuts from both ends whatever is in the given set, in any order; the same characters inside the
// text stay.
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
    const auto instant = date.isEmpty() ? std::nullopt : parseServerDate(date);
    if (!instant)
        return {};
    return date_formatter::abbreviatedDateShortTime(*instant, QTimeZone::systemTimeZone(), QLocale());
}

QString emailAbbreviatedDate(Timestamp instant)
{
    return date_formatter::abbreviatedDate(instant, QTimeZone::systemTimeZone(), QLocale());
}

QString emailListDate(const QString& date, Timestamp now, const QTimeZone& zone)
{
    const auto instant = date.isEmpty() ? std::nullopt : parseServerDate(date);
    if (!instant)
        return {};
    // Both instants must be turned into days in the same zone: 23:15 UTC on 31 December is already
    // 1 January in Berlin.
    const QDate day = timestamp::toQDateTime(*instant).toTimeZone(zone).date();
    const QDate today = timestamp::toQDateTime(now).toTimeZone(zone).date();
    if (day == today)
        return date_formatter::shortTime(*instant, zone, QLocale());
    return date_formatter::fromSkeleton(*instant, day.year() == today.year() ? QStringLiteral("MMMd") : QStringLiteral("yMMMd"),
                                        zone, QLocale());
}

} // namespace keldra
