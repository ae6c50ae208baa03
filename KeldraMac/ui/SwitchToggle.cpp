/*
 * Paints a text label with a pill-shaped switch at the right edge of the same widget.
 * QAbstractButton holds the checked state and turns clicks and keys into changes of it, and
 * painting reads that state each time. A change of appearance only needs a repaint, because the
 * palette's colours are fetched during painting.
 */
#include "ui/SwitchToggle.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QPainter>

namespace keldra {

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int knobInset = 2;

} // namespace

SwitchToggle::SwitchToggle(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFont(Fonts::system(13));
    // Tab reaches the switch, but a click does not give it the focus and so does not bring up the
    // dotted ring.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 12 is the gap paintEvent leaves before the track, so the two must change together. The 4
    // leaves two pixels above and below the track for the focus ring.
    return QSize(metrics.horizontalAdvance(text()) + 12 + trackWidth, std::max(metrics.height(), trackHeight) + 4);
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRect track(width() - trackWidth, (height() - trackHeight) / 2, trackWidth, trackHeight);
    painter.setPen(Palette::ink());
    painter.setFont(font());
    painter.drawText(QRect(0, 0, track.left() - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Palette::accent() : Palette::faintestInk());
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const int knob = trackHeight - 2 * knobInset;
    // QRect::right() is the last pixel inside, hence the + 1: with the track at 0, 31 - 2 - 14 + 1
    // puts the knob at 16 to 29, two pixels from the end.
    const int knobLeft = isChecked() ? track.right() - knobInset - knob + 1 : track.left() + knobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(knobLeft, track.top() + knobInset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), trackHeight / 2.0 + 2, trackHeight / 2.0 + 2);
    }
}

} // namespace keldra
