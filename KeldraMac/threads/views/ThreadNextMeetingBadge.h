#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/Timestamp.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

class QColor;
class QFont;
class QPainter;
class QRectF;

namespace keldra {

// A Thread's next meeting as one line: a calendar symbol and when it starts, told against now in the
// zone's calendar. The surroundings give the font and colour.
class ThreadNextMeetingBadge {
public:
    ThreadNextMeetingBadge(ThreadNextMeeting meeting, Timestamp now, QTimeZone zone, QLocale locale);

    // "Today 3:00 PM", "Tomorrow 9:30 AM", "Fri 3:00 PM", "Mar 14 3:00 PM"; empty when the start is
    // not a date, which leaves the symbol alone.
    QString when() const;
    // The help text: the meeting's title.
    QString toolTip() const { return meeting_.title; }
    QString accessibleLabel() const;

    qreal width(const QFont& font) const;
    // Draws within the rect, eliding the text when it does not fit.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color) const;

private:
    ThreadNextMeeting meeting_;
    Timestamp now_;
    QTimeZone zone_;
    QLocale locale_;
};

} // namespace keldra
