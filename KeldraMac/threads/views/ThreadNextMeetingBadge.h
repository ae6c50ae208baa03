#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/Timestamp.h"

#include <QLocale>
#include <QString>

class QColor;
class QFont;
class QPainter;
class QRectF;

namespace keldra {

// A Thread's next meeting as one line: a calendar symbol and when it starts, relative to now. The
// surroundings give the font and colour.
class ThreadNextMeetingBadge {
public:
    ThreadNextMeetingBadge(ThreadNextMeeting meeting, Timestamp now, QLocale locale = {});

    // "in 25 min."; the start itself when the server's text is not a date.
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
    QLocale locale_;
};

} // namespace keldra
