/*
 * Maps extensions and MIME names to content types through Qt's MIME database, and builds the texts
 * shown for file filters and sizes. An extension without a type of its own becomes generic data
 * marked as a fallback, and the filter builder reads that mark to add the all-files entry. Size
 * formatting stands apart from the lookups.
 */
#include "platform/FileTypes.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <array>
#include <cmath>

namespace keldra::FileTypes {

QString preferredMimeType(const QString& extension)
{
    return forExtension(extension).mimeType;
}

ContentType forExtension(const QString& extension)
{
    if (extension.isEmpty())
        return {QString::fromLatin1(genericData), true};
    const QMimeDatabase database;
    // Only the name is matched, so no such file has to exist; the made-up stem gives patterns such
    // as *.png something to match.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    // The database answers an unmatched name with its default type, which is valid, so validity
    // alone would not catch an unknown extension.
    if (!type.isValid() || type.isDefault())
        return {QString::fromLatin1(genericData), true};
    return {type.name(), false};
}

ContentType forMimeType(const QString& mimeType, const ContentType& fallback)
{
    // Aliases resolve here too, so the name returned can differ from the one passed in.
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid())
        return fallback;
    return {type.name(), false};
}

QStringList nameFilters(const QList<ContentType>& types, const QString& allSupportedLabel, const QString& allFilesLabel)
{
    const QMimeDatabase database;
    QStringList filters;
    QStringList allPatterns;
    bool anyFile = false;
    for (const ContentType& type : types) {
        if (type.isFallback) {
            anyFile = true;
            continue;
        }
        const QMimeType known = database.mimeTypeForName(type.mimeType);
        if (!known.isValid() || known.globPatterns().isEmpty())
            continue;
        const QString filter = known.filterString();
        // Two entries can lead to the same type, and two types can share a pattern; each is listed
        // once.
        if (!filters.contains(filter))
            filters.append(filter);
        for (const QString& pattern : known.globPatterns())
            if (!allPatterns.contains(pattern))
                allPatterns.append(pattern);
    }
    // A list of fallbacks alone gives just the all-files filter, and an empty list gives no
    // filters.
    if (!allPatterns.isEmpty())
        filters.prepend(allSupportedLabel + QStringLiteral(" (") + allPatterns.join(u' ') + u')');
    if (anyFile)
        filters.append(allFilesLabel + QStringLiteral(" (*)"));
    return filters;
}

QString byteCountText(qint64 bytes, const QLocale& locale)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 0)
        return locale.toString(bytes) + QStringLiteral(" bytes");
    if (bytes < 1000)
        return locale.toString(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double scaled = static_cast<double>(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        scaled /= 1000.0;
        // In the megabyte pass 1,250,000 bytes are 1.25 and the step is 10, so 12.5 rounds to 13
        // and gives 1.3.
        const double step = std::pow(10.0, units[i].fractionDigits);
        const double rounded = std::round(scaled * step) / step;
        // 999,999 bytes reads as "1 MB", not "1,000 KB".
        if (rounded < 1000.0 || i + 1 == units.size()) {
            QString number = locale.toString(rounded, 'f', units[i].fractionDigits);
            if (units[i].fractionDigits > 0) {
                const QString point = locale.decimalPoint();
                const QString zero = locale.zeroDigit();
                // Zeros are cut only behind a decimal point: "10.00" shrinks to "10." and then
                // loses the point.
                while (number.endsWith(zero) && number.contains(point))
                    number.chop(zero.size());
                if (number.endsWith(point))
                    number.chop(point.size());
            }
            return number + u' ' + QLatin1String(units[i].name);
        }
    }
    return {};
}

} // namespace keldra::FileTypes
