/*
 * The effect draws a kept picture of the shadow and then the widget itself on top. The picture is
 * made by blurring the widget's outline in a temporary scene with Qt's own shadow effect, then
 * cutting the outline's inside away. The effect's bounds, the picture's size and its place all
 * come from one computation of the shadow's reach, so they agree.
 */
#include "ui/CachedDropShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

namespace keldra {

namespace {

// The widget's outline in a scene, to blur it the way Qt's effect blurs the widget.
class OutlineItem : public QGraphicsItem {
public:
    OutlineItem(QRectF rect, const std::function<void(QPainter&, const QRectF&)>& outline)
        : rect_(rect)
        , outline_(outline)
    {
    }

    QRectF boundingRect() const override { return rect_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override { outline_(*painter, rect_); }

private:
    QRectF rect_;
    // Held by reference: the look that owns the function must outlive the item, as it does within
    // blurred.
    const std::function<void(QPainter&, const QRectF&)>& outline_;
};

// Where Qt's drop shadow reaches: the offset rectangle grown by the blur radius.
QRectF dropShadowReach(const CachedDropShadow::Look& look, const QRectF& rect)
{
    const qreal blur = look.blurRadius;
    // An outline of 100 by 50 at the origin with blur 10 and offset (0, 4) reaches from (-10, -6)
    // to (110, 64).
    return rect.united(rect.translated(look.offset).adjusted(-blur, -blur, blur, blur));
}

} // namespace

CachedDropShadow::CachedDropShadow(Look look, QWidget* widget)
    : QGraphicsEffect(widget)
    , look_(std::move(look))
{
    widget->setGraphicsEffect(this);
}

QRectF CachedDropShadow::boundingRectFor(const QRectF& rect) const
{
    return dropShadowReach(look_, rect);
}

QRect CachedDropShadow::reach(const Look& look, QSize size)
{
    return dropShadowReach(look, QRectF(QPointF(0, 0), size)).toAlignedRect();
}

void CachedDropShadow::draw(QPainter* painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const QSize size = source.size().toSize();
    if (!size.isEmpty()) {
        // The reach usually starts left of and above the outline, so its corner, (-10, -6) for
        // instance, is added to the source's.
        painter->drawPixmap(source.topLeft() + reach(look_, size).topLeft(),
                            picture(look_, size, painter->device()->devicePixelRatio()));
    }
    drawSource(painter);
}

// The key holds the kind, size and ratio but not the blur, offset or colour: a look that differs
// in one of these needs a kind of its own, or it gets the other's picture. The cache may drop a
// picture at any time, and it is then blurred again.
QPixmap CachedDropShadow::picture(const Look& look, QSize size, qreal ratio)
{
    // Kept in the program's pixmap cache, which bounds what every kept picture costs together.
    const QString key = QStringLiteral("drop-shadow:") + look.kind + u':' + QString::number(size.width()) + u'x'
        + QString::number(size.height()) + u'@' + QString::number(ratio);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        kept = QPixmap::fromImage(blurred(look, size, ratio));
        QPixmapCache::insert(key, kept);
    }
    return kept;
}

QImage CachedDropShadow::blurred(const Look& look, QSize size, qreal ratio)
{
    // The scene owns the item and the item its effect, so all three go when the function returns.
    QGraphicsScene scene;
    auto* item = new OutlineItem(QRectF(QPointF(0, 0), size), look.outline);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(look.colour);
    shadow->setBlurRadius(look.blurRadius);
    shadow->setOffset(look.offset);
    item->setGraphicsEffect(shadow);
    scene.addItem(item);
    const QRect area = reach(look, size);
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source and target have the same size, so nothing is scaled; the reach's corner lands on the
    // image's origin.
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), QRectF(area));
    // Under its outline the widget paints itself: keep only what lies outside.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // The outline must fall where the scene drew it: with a reach starting at (-10, -6) it begins
    // at (10, 6) in the image.
    painter.translate(-area.topLeft());
    look.outline(painter, QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace keldra
