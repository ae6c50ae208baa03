/*
 * Paints a rounded wash of the tint with either a symbol or text on it. The constructor used
 * settles the kind, and painting tells them apart by whether the pixmap is null.
 */
#include "ui/TintedChip.h"

#include <QPainter>

namespace keldra {

TintedChip::TintedChip(const QString& text, const QFont& font, const QColor& tint, double washOpacity, QMargins padding,
                       qreal radius, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , tint_(tint)
    , washOpacity_(washOpacity)
    , padding_(padding)
    , radius_(radius)
{
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TintedChip::TintedChip(const QPixmap& symbol, int side, const QColor& tint, double washOpacity, qreal radius, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , tint_(tint)
    , washOpacity_(washOpacity)
    , radius_(radius)
    , fixed_(side, side)
{
    setFixedSize(fixed_);
}

QSize TintedChip::sizeHint() const
{
    // A text chip leaves this size at its default, which counts as empty, so it is measured from
    // its text and padding instead.
    if (!fixed_.isEmpty())
        return fixed_;
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_), metrics.height()).grownBy(padding_);
}

void TintedChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = tint_;
    // Replaces any alpha the tint has rather than scaling it; the text is still drawn in the
    // unchanged tint.
    wash.setAlphaF(washOpacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (!symbol_.isNull()) {
        // In logical units: a 32-pixel symbol at ratio 2 counts as 16, so a 24-wide chip draws it
        // at 4.
        const QSizeF size = symbol_.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol_);
        return;
    }
    painter.setPen(tint_);
    painter.drawText(rect().marginsRemoved(padding_), Qt::AlignCenter, text_);
}

} // namespace keldra
