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
    const std::function<void(QPainter&, const QRectF&)>& outline_;
};

} // namespace

CachedDropShadow::CachedDropShadow(Look look, QWidget* widget)
    : QGraphicsEffect(widget)
    , look_(std::move(look))
{
    widget->setGraphicsEffect(this);
}

// Where Qt's drop shadow reaches: the offset rectangle grown by the blur radius.
QRectF CachedDropShadow::boundingRectFor(const QRectF& rect) const
{
    const qreal blur = look_.blurRadius;
    return rect.united(rect.translated(look_.offset).adjusted(-blur, -blur, blur, blur));
}

void CachedDropShadow::draw(QPainter* painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const QSize size = source.size().toSize();
    if (!size.isEmpty()) {
        const QRect area = boundingRectFor(QRectF(QPointF(0, 0), size)).toAlignedRect();
        painter->drawPixmap(source.topLeft() + area.topLeft(), shadow(size, painter->device()->devicePixelRatio()));
    }
    drawSource(painter);
}

QPixmap CachedDropShadow::shadow(QSize size, qreal ratio) const
{
    // Kept in the program's pixmap cache, which bounds what every kept picture costs together.
    const QString key = QStringLiteral("drop-shadow:") + look_.kind + u':' + QString::number(size.width()) + u'x'
        + QString::number(size.height()) + u'@' + QString::number(ratio);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        kept = QPixmap::fromImage(blurred(size, ratio));
        QPixmapCache::insert(key, kept);
    }
    return kept;
}

QImage CachedDropShadow::blurred(QSize size, qreal ratio) const
{
    QGraphicsScene scene;
    auto* item = new OutlineItem(QRectF(QPointF(0, 0), size), look_.outline);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(look_.colour);
    shadow->setBlurRadius(look_.blurRadius);
    shadow->setOffset(look_.offset);
    item->setGraphicsEffect(shadow);
    scene.addItem(item);
    const QRect area = boundingRectFor(QRectF(QPointF(0, 0), size)).toAlignedRect();
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), QRectF(area));
    // Under its outline the widget paints itself: keep only what lies outside.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.translate(-area.topLeft());
    look_.outline(painter, QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace keldra
