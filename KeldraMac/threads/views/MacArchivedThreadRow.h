#pragma once

#include "api/models/ArchivedThreadItem.h"

#include <QLocale>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class QPainter;
class QRect;

namespace keldra {

// Whether the archived row is the selected one, and the zone and locale its date reads in.
struct MacArchivedThreadRowState {
    bool isSelected = false;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
};

// Paints one archived Thread of the home list: a grey archive disc, the subject, the summary and
// when it was archived. No star, marks or time; restoring belongs to the list's menu.
class MacArchivedThreadRow {
public:
    struct Layout {
        QRectF disc;
        QRectF subject;
        QString subjectText;
        std::optional<QRectF> summary;
        QStringList summaryLines;
        std::optional<QRectF> archived;
        QString archivedText;
        qreal height = 0;
    };

    static Layout layout(const QRectF& rect, const ArchivedThreadItem& item, const MacArchivedThreadRowState& state);
    static QSize sizeHint(const ArchivedThreadItem& item, const MacArchivedThreadRowState& state, int width);
    static void paint(QPainter& painter, const QRect& rect, const ArchivedThreadItem& item,
                      const MacArchivedThreadRowState& state);

    // "Untitled Thread" only for an empty subject; a subject of spaces is shown as it is.
    static QString subjectText(const ArchivedThreadItem& item);
    // "Archived Dec 15, 2026"; empty without a date.
    static QString archivedText(const ArchivedThreadItem& item, const MacArchivedThreadRowState& state);
};

} // namespace keldra
