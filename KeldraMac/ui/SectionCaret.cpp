#include "ui/SectionCaret.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>

#include <cmath>

namespace keldra {

SectionCaret::SectionCaret(bool isOpen, qreal size, QWidget* parent)
    : QWidget(parent)
    , isOpen_(isOpen)
    , size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SectionCaret::setOpen(bool isOpen)
{
    if (isOpen == isOpen_)
        return;
    isOpen_ = isOpen;
    update();
}

QSize SectionCaret::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void SectionCaret::paint(QPainter& painter, const QRectF& square, bool isOpen, qreal size)
{
    const int pointSize = int(std::lround(size));
    const QPixmap glyph = Symbols::pixmap(QStringLiteral("chevron.right"), pointSize,
        Palette::faintInk(), painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(square.center());
    painter.rotate(isOpen ? 90 : 0);
    painter.drawPixmap(QRectF(-size / 2, -size / 2, size, size), glyph, glyph.rect());
    painter.restore();
}

void SectionCaret::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), isOpen_, size_);
}

} // namespace keldra
