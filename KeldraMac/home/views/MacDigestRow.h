#pragma once

#include <QStringList>

#include "api/models/APIDailyDigest.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace keldra {

// The row of the daily digest in the home list: the digest's mark, "Daily digest", its summary line
// and a badge with the time. Painted, so that the list's delegate and the digest card draw it alike.
class MacDigestRow {
public:
    MacDigestRow(APIDailyDigest digest, bool isUnread, bool isSelected);

    // The height the row needs at the given width.
    qreal height(qreal width) const;
    void paint(QPainter& painter, const QRectF& area, bool dark) const;

    // The revision time alone in the user's locale ("9:05 AM"), or the short label of the digest's
    // day when the revision is no readable date.
    static QString timeText(const APIDailyDigest& digest);
    // The summary as shown at the given width: at most three lines, the last ended with "…" when
    // the summary runs on past it.
    QStringList summaryLines(qreal width) const;

private:
    void paintMark(QPainter& painter, QPointF topLeft, bool dark) const;
    void paintFooter(QPainter& painter, const QRectF& area, bool dark) const;
    int summaryLineCount(qreal width) const;

    APIDailyDigest digest_;
    bool isUnread_;
    bool isSelected_;
};

} // namespace keldra
