#pragma once

#include <QString>

class QPainter;
class QRect;

namespace keldra {

// The empty state painted as a list's row: an accent symbol over a serif title and a muted
// subtitle, centred and wrapped to the row's width, with room above and below.
struct MacListEmptyState {
    QString symbol;
    QString title;
    QString subtitle;
    // Off when a control follows the text: the room below is then the caller's.
    bool roomBelow = true;

    int height(int width) const;
    void paint(QPainter& painter, const QRect& rect) const;

private:
    void paintFace(QPainter& painter, const QRect& rect, qreal ratio) const;
};

} // namespace keldra
