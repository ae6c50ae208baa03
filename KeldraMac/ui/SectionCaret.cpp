/*
 * Draws a chevron at a stored angle and moves that angle when the section opens or closes.
 * setOpen() changes the state at once and lets the angle follow, with each step asking for a
 * repaint. The static paint() needs no widget, so other painting code can draw the same chevron.
 */
#include "ui/SectionCaret.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>

#include <cmath>

namespace keldra {

SectionCaret::SectionCaret(bool isOpen, qreal size, QWidget* parent)
    : QWidget(parent)
    , isOpen_(isOpen)
    , size_(size)
    , angle_(isOpen ? openAngle : 0)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    accessibility::setHidden(this, true);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SectionCaret::setOpen(bool isOpen, int milliseconds)
{
    if (isOpen == isOpen_)
        return;
    isOpen_ = isOpen;
    // Starts from the angle shown now, so closing at 60 degrees of an unfinished turn runs from 60
    // to 0 without a jump.
    const qreal from = angle_;
    const qreal to = isOpen_ ? openAngle : 0;
    motion::animate(this, "turn", milliseconds, Easing::easeInOut(), [this, from, to](qreal progress) {
        angle_ = motion::between(from, to, progress);
        update();
    });
}

QSize SectionCaret::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void SectionCaret::paint(QPainter& painter, const QRectF& square, qreal degrees, qreal size)
{
    const int pointSize = int(std::lround(size));
    const QPixmap glyph = Symbols::pixmap(QStringLiteral("chevron.right"), pointSize,
        Palette::faintInk(), painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(square.center());
    painter.rotate(degrees);
    // The origin now lies at the square's centre, so a size of 10 spans -5 to 5 and the glyph
    // turns about its middle.
    painter.drawPixmap(QRectF(-size / 2, -size / 2, size, size), glyph, glyph.rect());
    painter.restore();
}

void SectionCaret::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), angle_, size_);
}

} // namespace keldra
