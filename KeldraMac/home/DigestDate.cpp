#include "home/DigestDate.h"

#include "platform/DateFormatter.h"

#include <QDate>
#include <QRegularExpression>

namespace keldra::DigestDate {

std::optional<Components> components(const QString& text)
{
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = day.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return Components{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

QString shortLabel(const QString& text)
{
    const auto parts = components(text);
    if (!parts)
        return text;
    const QDate date(parts->year, parts->month, parts->day);
    if (!date.isValid())
        return text;
    const Timestamp midnight{std::chrono::seconds(date.startOfDay(QTimeZone::utc()).toSecsSinceEpoch())};
    const QString label = date_formatter::format(midnight, QStringLiteral("EEE, MMM d"), QTimeZone::utc(),
        QLocale(QStringLiteral("en_US_POSIX")));
    return label.isEmpty() ? text : label;
}

} // namespace keldra::DigestDate
