#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace keldra::FileTypes {

// The desktop's file types are MIME types from the shared MIME database; a type the database does
// not know stands in as generic data ("application/octet-stream"), which matches any file.
inline constexpr char genericData[] = "application/octet-stream";

struct ContentType {
    QString mimeType;
    // True when the wanted type was unknown and generic data took its place.
    bool isFallback = false;

    bool operator==(const ContentType&) const = default;
};

// The type the database gives a file name ending in the extension; generic data when none.
QString preferredMimeType(const QString& extension);
// The known type for the extension, or generic data marked as a fallback.
ContentType forExtension(const QString& extension);
// The type of a MIME name when the database knows it, else the fallback (generic data by default).
ContentType forMimeType(const QString& mimeType, const ContentType& fallback = {genericData, true});

// Name filters for an open dialog: "All supported (…)" with every known type's patterns first, then
// one filter per known type, and "All files (*)" last when a fallback stands for a type.
QStringList nameFilters(const QList<ContentType>& types, const QString& allSupportedLabel,
                        const QString& allFilesLabel);

// A byte count the way file sizes are shown: decimal units (1 kB = 1000 bytes), whole kilobytes, one
// fraction digit for megabytes, two from gigabytes up, trailing zeros dropped; "1.2 MB", "12 KB",
// "345 bytes", "Zero KB".
QString byteCountText(qint64 bytes, const QLocale& locale = QLocale());

} // namespace keldra::FileTypes
