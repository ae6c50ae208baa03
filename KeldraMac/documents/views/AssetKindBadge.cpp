/*
 * Paints a fixed-size disc with a diagonal two-colour gradient and centres the kind's symbol on
 * it; colours and symbol are looked up from the stored kind at paint time.
 */
#include "documents/views/AssetKindBadge.h"

#include "documents/AssetKindColors.h"
#include "api/models/AssetKindDefinition.h"
#include "ui/Appearance.h"
#include "ui/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

namespace keldra {

AssetKindBadge::AssetKindBadge(int side, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asset-kind-badge"));
    setFixedSize(side, side);
    // A repaint is enough when the appearance changes, because paintEvent asks for the current
    // colours again.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void AssetKindBadge::setKind(const QString& kind)
{
    const QString lowered = kind.toLower();
    // Compared after lower-casing, so a change of case alone causes no repaint.
    if (lowered == kind_)
        return;
    kind_ = lowered;
    update();
}

void AssetKindBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [first, second] = assetKindColors(kind_);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, first.current());
    gradient.setColorAt(1, second.current());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(rect());
    const int symbolSide = 15;
    const QPixmap symbol = Symbols::pixmap(AssetKindDefinition::symbolFor(kind_), symbolSide, Qt::white, devicePixelRatioF());
    // Centring uses the size in logical units; raw pixels would shift the symbol on high-density
    // screens.
    const QSizeF drawn = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), symbol);
}

} // namespace keldra
