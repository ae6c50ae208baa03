/*
 * Builds a column of three rows from plain painted widgets: a card is a half-opaque rounded fill
 * whose layout holds two bars, and a row pairs one card with fixed room behind it. Everything is
 * made once in the constructor and owned through Qt's parent tree, so nothing is deleted by hand.
 * After that the only activity is a repaint when the appearance changes.
 */
#include "chat/views/MacSkeletonMessages.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

// A rounded rectangle in the card surface colour at an opacity.
class SkeletonFill : public QWidget {
public:
    SkeletonFill(qreal radius, qreal opacity, QWidget* parent)
        : QWidget(parent)
        , radius_(radius)
        , opacity_(opacity)
    {
        // paintEvent() reads the palette afresh, so a repaint is all an appearance change needs.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::panelBackground();
        // Scales the colour's own alpha instead of replacing it: 0.8 at an opacity of 0.5 gives
        // 0.4.
        fill.setAlphaF(fill.alphaF() * opacity_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(shape, fill);
    }

private:
    qreal radius_;
    qreal opacity_;
};

// A width of 0 or less lets the bar fill the row; a positive one is fixed.
QWidget* skeletonBar(int width, QWidget* parent)
{
    auto* bar = new SkeletonFill(6, 1.0, parent);
    bar->setObjectName(QStringLiteral("chat-skeleton-bar"));
    bar->setFixedHeight(14);
    if (width > 0)
        bar->setFixedWidth(width);
    else
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return bar;
}

QWidget* skeletonCard(QWidget* parent)
{
    auto* card = new SkeletonFill(12, 0.5, parent);
    card->setObjectName(QStringLiteral("chat-skeleton-card"));
    // Held at the height its layout asks for: 12 + 14 + 8 + 14 + 12 = 60.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* bars = new QVBoxLayout(card);
    bars->setContentsMargins(12, 12, 12, 12);
    bars->setSpacing(8);
    bars->addWidget(skeletonBar(0, card));
    bars->addWidget(skeletonBar(200, card), 0, Qt::AlignLeft);
    return card;
}

} // namespace

MacSkeletonMessages::MacSkeletonMessages(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chat-skeleton-messages"));
    setAccessibleName(tr("Loading messages"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (int index = 0; index < 3; ++index) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(skeletonCard(this), 1, Qt::AlignTop);
        // The card never reaches the trailing edge.
        row->addSpacing(24);
        column->addLayout(row);
    }
}

} // namespace keldra
