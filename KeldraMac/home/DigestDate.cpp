#include "home/DigestDate.h"

#include "platform/DateFormatter.h"

#include <QDate>
#include <QRegularExpression>

namespace keldra::DigestDate {

std::optional<Components> components(const QString& text)
{
    // The whole text: "$" would also let a final line break through.
    static const QRegularExpression day(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    const QRegularExpressionMatch match = day.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "\d" also takes other scripts' digits, which read as no number.
    bool read[3] = {};
    const Components parts{match.captured(1).toInt(&read[0]), match.captured(2).toInt(&read[1]),
                           match.captured(3).toInt(&read[2])};
    if (!read[0] || !read[1] || !read[2])
        return std::nullopt;
    return parts;
}

namespace {

// Digest days are counted on the calendar alone, in UTC, so they never move with the zone.
QDate dateOf(const QString& text)
{
    const auto parts = components(text);
    return parts ? QDate(parts->year, parts->month, parts->day) : QDate();
}

} // namespace

QString shortLabel(const QString& text)
{
    const QDate date = dateOf(text);
    if (!date.isValid())
        return text;
    const Timestamp midnight{std::chrono::seconds(date.startOfDay(QTimeZone::utc()).toSecsSinceEpoch())};
    const QString label = date_formatter::format(midnight, QStringLiteral("EEE, MMM d"), QTimeZone::utc(),
        QLocale(QStringLiteral("en_US_POSIX")));
    return label.isEmpty() ? text : label;
}

} // namespace keldra::DigestDate

namespace keldra::DigestDate {

QString shifted(const QString& text, int days)
{
    const QDate date = dateOf(text);
    if (!date.isValid())
        return text;
    const QDate result = date.addDays(days);
    if (!result.isValid())
        return text;
    return QString::asprintf("%04d-%02d-%02d", result.year(), result.month(), result.day());
}

} // namespace keldra::DigestDate
