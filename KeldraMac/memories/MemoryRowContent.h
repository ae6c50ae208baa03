#pragma once

#include "api/models/MemoryItem.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace keldra {

// What one row of the memories list shows, as values: the row view paints them. A live row is the
// memory being recorded now; it keeps only the date, the star and the unread dot of the memory.
struct MemoryRowContent {
    bool isLive = false;
    // The type's symbol, "note.text" for a type without a context pack; unused while live.
    QString symbol;
    QColor iconFill;
    // "Recording…" while live; else the title, inline Markdown.
    QString title;
    // "Transcribing audio in real-time…" while live; else the snippet, none when it is empty.
    std::optional<QString> secondLine;
    bool showsUnreadDot = false;
    bool isFavorite = false;
    // "Recording" while live; else the type's label ("Text note" without a pack).
    QString badgeText;
    QColor badgeTextColor;
    QColor badgeBackground;
    // The update time in the locale's medium date and short time.
    QString dateText;
};

MemoryRowContent memoryRowContent(const MemoryItem& item, bool isLiveRecording, const QTimeZone& zone,
                                  const QLocale& locale = QLocale());

} // namespace keldra
