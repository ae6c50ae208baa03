#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/Clock.h"
#include "core/Timestamp.h"
#include "threads/ThreadTrack.h"

#include <QColor>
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

// What the list knows about a row beyond its track: whether it is the selected row, and the
// Thread's next meeting from the shared store with the time and calendar it is told against.
struct MacThreadRowState {
    bool isSelected = false;
    std::optional<ThreadNextMeeting> nextMeeting;
    Timestamp now{};
    QLocale locale;
    QTimeZone zone = QTimeZone::utc();

    // The row's state as the list draws it: its meeting from the shared next-meetings store, told
    // against the clock's now in the zone's calendar. The list repaints its rows when the store's
    // meetings change.
    static MacThreadRowState of(const ThreadTrack& track, bool isSelected, const Clock& clock = Clock::system(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone());
};

// Paints one Thread of the home list inside the rect the list's delegate gives it: the icon disc,
// the title with the favourite star, the summary or status headline, and the marks with the time.
// Keeps no state; the delegate routes a click in starHitArea() to the favourite toggle.
class MacThreadRow {
public:
    // One pill of the mark line: an optional symbol and a text, tinted on a background.
    struct Mark {
        QRectF rect;
        QString symbol;
        QString text;
        QColor color;
        QColor background;
    };

    // Where everything goes for a row rect; paint() draws exactly this.
    struct Layout {
        QRectF disc;
        QRectF title;
        QString titleText;
        QRectF star;
        std::optional<QRectF> summary;
        QStringList summaryLines;
        Mark section;
        std::optional<Mark> memory;
        std::optional<Mark> drafts;
        std::optional<QRectF> meeting;
        // The time keeps to the room the marks leave; a time that does not fit is elided.
        QRectF time;
        QString timeText;
        qreal height = 0;
    };

    static Layout layout(const QRectF& rect, const ThreadTrack& track, const MacThreadRowState& state);
    static QSize sizeHint(const ThreadTrack& track, const MacThreadRowState& state, int width);
    static void paint(QPainter& painter, const QRect& rect, const ThreadTrack& track, const MacThreadRowState& state);
    static QRect starHitArea(const QRect& rect, const ThreadTrack& track, const MacThreadRowState& state);

    // The summary line's text: the status headline when there is one (even empty), else the summary,
    // without Markdown marks. Empty leaves the line out.
    static QString summaryText(const ThreadTrack& track);
    static QString sectionMarkText(ThreadListSection section);
    static QColor sectionMarkColor(ThreadListSection section);
    // "1 draft", "2 drafts".
    static QString draftsLabel(qint64 count);
    // What assistive tools read for the row.
    static QString accessibleText(const ThreadTrack& track, const MacThreadRowState& state);
};

} // namespace keldra
