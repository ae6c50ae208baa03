/*
 * Draws a capsule holding a symbol or a short text and animates its press. The pressed and
 * released signals move pressProgress_ between 0 at rest and 1 when held, and painting derives the
 * face's scale and opacity from it. capsuleRect follows from the label and serves both painting
 * and hit testing, so the two agree on the shape.
 */
#include "ui/GlassCircleButton.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal height = 44;
constexpr qreal textSidePadding = 16;

QFont textFont()
{
    return Fonts::system(15, QFont::Medium);
}

} // namespace

QSizeF GlassCircleLabel::capsuleSize() const
{
    const qreal side = height * scale;
    // The text keeps one size whatever the scale, and can only widen the capsule: at scale 1 a
    // text 50 wide needs 82 and gives 82 x 44, while one 8 wide needs 40 and stays a circle of 44.
    if (const auto* text = std::get_if<Text>(&content)) {
        const qreal needed = QFontMetricsF(textFont()).horizontalAdvance(text->text) + 2 * textSidePadding;
        return {std::max(side, needed), side};
    }
    return {side, side};
}

GlassCircleButton::GlassCircleButton(GlassCircleLabel label, const QString& accessibilityLabel, QWidget* parent)
    : QAbstractButton(parent)
    , label_(std::move(label))
    , pressAnimation_(new QVariantAnimation(this))
{
    setAccessibleName(accessibilityLabel);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    pressAnimation_->setDuration(120);
    pressAnimation_->setEasingCurve(Easing::easeOut());
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressProgress_ = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void GlassCircleButton::setLabel(GlassCircleLabel label)
{
    label_ = std::move(label);
    // New content can change the capsule's width, so the layout has to ask for the size hint
    // again.
    updateGeometry();
    update();
}

void GlassCircleButton::animatePress(bool pressed)
{
    // Starting from the progress reached so far, a quick release turns back from there instead of
    // jumping.
    pressAnimation_->stop();
    pressAnimation_->setStartValue(pressProgress_);
    pressAnimation_->setEndValue(pressed ? 1.0 : 0.0);
    pressAnimation_->start();
}

QSize GlassCircleButton::sizeHint() const
{
    const QSizeF capsule = label_.capsuleSize();
    const qreal margin = 2 * PlainSurface::shadowMargin;
    return {int(std::ceil(capsule.width() + margin)), int(std::ceil(capsule.height() + margin))};
}

QRectF GlassCircleButton::capsuleRect() const
{
    const QSizeF size = label_.capsuleSize();
    const QRectF area = rect();
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height()};
}

bool GlassCircleButton::hitButton(const QPoint& position) const
{
    // The full-size capsule is tested, not the shrunken face, so a point near the rim still counts
    // while the button is held; the shadow's margin and the corners outside the curve do not.
    const QRectF capsule = capsuleRect();
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    return path.contains(QPointF(position));
}

bool GlassCircleButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void GlassCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity((isEnabled() ? 1.0 : 0.4) * faceOpacity());
    const QRectF capsule = capsuleRect();
    // Moving the centre to the origin and back makes the face shrink towards its own centre, not
    // the widget's top left corner.
    painter.translate(capsule.center());
    painter.scale(faceScale(), faceScale());
    painter.translate(-capsule.center());
    GlassSurface{label_.surface}.paint(painter, capsule, underMouse());
    paintContent(painter, capsule);
}

void GlassCircleButton::paintContent(QPainter& painter, const QRectF& capsule) const
{
    const QColor tint = label_.tint.current();
    if (const auto* text = std::get_if<GlassCircleLabel::Text>(&label_.content)) {
        painter.setFont(textFont());
        painter.setPen(tint);
        painter.drawText(capsule, Qt::AlignCenter, text->text);
        return;
    }
    // Drawn from a whole pixel with the glyph placed inside, so that a size or a centre between
    // pixels stays where it is rather than snapping to one.
    const auto& symbol = std::get<GlassCircleLabel::Symbol>(label_.content);
    const qreal size = label_.symbolPointSize();
    const qreal ratio = devicePixelRatioF();
    // At ratio 1 a corner at 13.5 gives an origin of 13 and a glyph 0.5 into the picture; at ratio
    // 2 it already lies on a pixel, so the origin is 13.5 and the inset 0.
    const QPointF corner = capsule.center() - QPointF(size / 2, size / 2);
    const QPointF origin(std::floor(corner.x() * ratio) / ratio, std::floor(corner.y() * ratio) / ratio);
    const QRectF area(corner - origin, QSizeF(size, size));
    painter.drawPixmap(origin, Symbols::pixmap(symbol.name, area, Symbols::Weight::semibold, tint, ratio));
}

} // namespace keldra
