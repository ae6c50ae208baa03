/*
 * Draws a capsule in three passes that must keep their order: the cached shadow, the fill, then a
 * hairline border on top. Both paint methods use the same helpers for shadow and border, and the
 * white style of GlassSurface hands the whole job to PlainSurface. The painter's state is saved
 * before and restored after, so the caller gets its pen, brush and hints back.
 */
#include "ui/GlassSurface.h"

#include "ui/CachedDropShadow.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

// Half the shorter side as radius rounds the ends fully: 120 by 32 gets 16, and a 32 by 32 square
// becomes a circle.
QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const qreal radius = qMin(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// #140A00 at 10 %, blurred over 8 points and 2 points down, kept per capsule size outside the
// capsule, which its fill covers.
void paintShadow(QPainter& painter, const QRectF& capsule)
{
    // Blur 8 plus offset 2 makes the 10 points of shadowMargin, so raising either calls for a
    // wider margin. The outline function captures nothing, so the static look can keep it after
    // this call ends.
    static const CachedDropShadow::Look look{
        .kind = QStringLiteral("glass-capsule"),
        .blurRadius = 8,
        .offset = QPointF(0, 2),
        .colour = Color::fromHex(0x140A00, 0.10),
        .outline = [](QPainter& outline, const QRectF& rect) { outline.fillPath(capsulePath(rect), Qt::black); },
    };
    // Rounded to whole points: 31.6 by 24.4 asks for the 32 by 24 picture, and a side that rounds
    // to zero gets no shadow.
    const QSize size = capsule.size().toSize();
    if (size.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(capsule.topLeft() + CachedDropShadow::reach(look, size).topLeft(),
                       CachedDropShadow::picture(look, size, ratio));
}

void paintBorder(QPainter& painter, const QRectF& capsule, const QColor& color)
{
    QPen pen(color, 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // The fill's brush is still set on the painter, and drawPath would fill the capsule with it a
    // second time.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsulePath(capsule));
}

} // namespace

void PlainSurface::paint(QPainter& painter, const QRectF& capsule) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, capsule);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill.current());
    painter.drawPath(capsulePath(capsule));
    paintBorder(painter, capsule, Color::adaptive(Color::fromHex(0xE0D0C7), 0x3B3430).withOpacity(0.6).current());
    painter.restore();
}

void GlassSurface::paint(QPainter& painter, const QRectF& capsule, bool hovered) const
{
    if (style == GlassSurfaceStyle::white) {
        PlainSurface{Color::adaptive(Color::fromHex(0xFFFFFF), 0x292522)}.paint(painter, capsule);
        return;
    }
    const Color glass(Color::fromHex(0xFFFFFF, hovered ? 0.75 : 0.6), Color::fromHex(0xFFFFFF, hovered ? 0.18 : 0.12));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, capsule);
    QLinearGradient sheen(capsule.topLeft(), capsule.bottomLeft());
    sheen.setColorAt(0, glass.current().lighter(110));
    sheen.setColorAt(1, glass.current());
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheen);
    painter.drawPath(capsulePath(capsule));
    paintBorder(painter, capsule, Color(Color::fromHex(0xFFFFFF, 0.8), Color::fromHex(0xFFFFFF, 0.2)).current());
    painter.restore();
}

} // namespace keldra
