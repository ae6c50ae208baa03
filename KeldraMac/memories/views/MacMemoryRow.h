#pragma once

#include "api/models/MemoryItem.h"

#include <QLocale>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTimeZone>

class QPainter;
class QRect;
class QTextDocument;

namespace keldra {

class MemoryListQuery;

// What the list tells a row beyond its memory.
struct MacMemoryRowState {
    // Selected or shown in the active tab: switches the text colours.
    bool isSelected = false;
    // The memory being recorded now: the row shows its live form.
    bool isLiveRecording = false;
    // The live dot's scale and opacity, from the list's RecordingPulseModifier.
    qreal pulseScale = 1;
    qreal pulseOpacity = 1;
    // The search the list filters by; its matches are marked in the title and the snippet.
    const MemoryListQuery* search = nullptr;
};

// Paints one memory of the memories list inside the content rect the list's delegate gives it:
// the type's icon, the title with the unread dot and the favourite star, the snippet, and the
// type badge with the date; the memory being recorded shows "Recording…" with a pulsing dot
// instead. Keeps no state; the delegate routes a click in starHitArea() to the favourite toggle.
class MacMemoryRow {
public:
    // Where everything goes for a content rect; paint() draws exactly this.
    struct Layout {
        QRectF icon;
        QRectF title;
        std::optional<QRectF> unreadDot;
        QRectF star;
        std::optional<QRectF> secondLine;
        QRectF badge;
        QString badgeText;
        QRectF date;
        QString dateText;
        qreal height = 0;
    };

    static Layout layout(const QRectF& rect, const MemoryItem& item, const MacMemoryRowState& state);
    static int heightForWidth(const MemoryItem& item, const MacMemoryRowState& state, int width);
    static void paint(QPainter& painter, const QRect& rect, const MemoryItem& item, const MacMemoryRowState& state);
    static QRect starHitArea(const QRect& rect, const MemoryItem& item, const MacMemoryRowState& state);

    // The badge of a memory's type: its context pack's label, "Text note" without one.
    static QString badgeText(MemoryType type);
    // The symbol of a memory's type: its context pack's symbol, "note.text" without one.
    static QString symbolName(MemoryType type);
    // The date as every row shows it: the locale's medium date and short time, in the user's zone.
    static QString dateText(const Timestamp& updatedAt, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            const QLocale& locale = QLocale());
    // The title or snippet as drawn, with the search's matches marked.
    static void buildTitle(const MemoryItem& item, const MacMemoryRowState& state, bool dark, QTextDocument& document);
    static void buildSnippet(const MemoryItem& item, const MacMemoryRowState& state, bool dark,
                             QTextDocument& document);
    // What assistive tools read for the row.
    static QString accessibleText(const MemoryItem& item, const MacMemoryRowState& state);
};

} // namespace keldra
