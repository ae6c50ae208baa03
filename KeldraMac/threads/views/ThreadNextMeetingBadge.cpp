/*
 * Formats and paints a one-line badge of a calendar symbol followed by the meeting's time. The
 * current time, zone and locale are fixed at construction, so the wording does not move on by
 * itself. width and paint share the same symbol size and spacing and must stay in agreement.
 */
#include "threads/views/ThreadNextMeetingBadge.h"

#include "threads/ThreadNextMeetingLabel.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal symbolSpacing = 4;

// The symbol is as tall as the text's ascent, so it scales with whatever font the badge is given.
int symbolSize(const QFont& font)
{
    return int(std::lround(QFontMetricsF(font).ascent()));
}

} // namespace

ThreadNextMeetingBadge::ThreadNextMeetingBadge(ThreadNextMeeting meeting, Timestamp now, QTimeZone zone,
                                               QLocale locale)
    : meeting_(std::move(meeting))
    , now_(now)
    , zone_(std::move(zone))
    , locale_(std::move(locale))
{
}

QString ThreadNextMeetingBadge::when() const
{
    return meetingTimeText(meeting_, now_, zone_, locale_);
}

QString ThreadNextMeetingBadge::accessibleLabel() const
{
    // Both values are filled in by one arg call, so a title containing "%2" is not itself
    // substituted.
    return QStringLiteral("Next meeting %1, %2").arg(meeting_.title, when());
}

qreal ThreadNextMeetingBadge::width(const QFont& font) const
{
    const QString text = when();
    // An ascent of 12 and a text 50 wide give 12 + 4 + 50 = 66; without text the spacing is
    // dropped too, leaving 12.
    return symbolSize(font) + (text.isEmpty() ? 0 : symbolSpacing + QFontMetricsF(font).horizontalAdvance(text));
}

void ThreadNextMeetingBadge::paint(QPainter& painter, const QRectF& rect, const QFont& font,
                                   const QColor& color) const
{
    const int size = symbolSize(font);
    // The pixmap is requested at the device's pixel ratio to stay sharp on high-density screens.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF symbol(rect.left(), rect.center().y() - size / 2.0, size, size);
    // Paired with the restore below, so the caller's clip, font and pen are unchanged afterwards.
    painter.save();
    // A badge given less room than its symbol shows as much of it as fits.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawPixmap(symbol.topLeft(), Symbols::pixmap(QStringLiteral("calendar"), size, color, ratio));
    const QRectF text = rect.adjusted(size + symbolSpacing, 0, 0, 0);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(when(), Qt::ElideRight, text.width()));
    painter.restore();
}

} // namespace keldra
