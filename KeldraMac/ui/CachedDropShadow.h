#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>
#include <QString>

#include <functional>

class QWidget;

namespace keldra {

// The drop shadow of QGraphicsDropShadowEffect, for a widget whose outline is known: the outline is
// blurred once per size and kept for every widget of that kind, and the widget then paints itself
// directly. Qt's effect copies the widget into a pixmap and blurs it again at every paint, which for
// a card on a freshly built screen costs more than the rest of the screen's first paint.
class CachedDropShadow : public QGraphicsEffect {
public:
    struct Look {
        // Names the widgets that share an outline and these parameters, to share their shadows.
        QString kind;
        qreal blurRadius = 1;
        QPointF offset;
        QColor colour;
        // Paints the widget's opaque outline at that size; only its alpha makes the shadow.
        std::function<void(QPainter&, const QRectF&)> outline;
    };

    // Decorates the widget, which owns the effect from then on.
    CachedDropShadow(Look look, QWidget* widget);

    // The kept shadow alone, for a painter that draws the outline itself: its picture for an
    // outline of that size at the origin, and the area it covers around it.
    static QPixmap picture(const Look& look, QSize size, qreal ratio);
    static QRect reach(const Look& look, QSize size);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    static QImage blurred(const Look& look, QSize size, qreal ratio);

    Look look_;
};

} // namespace keldra
