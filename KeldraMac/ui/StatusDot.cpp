/*
 * Paints a dot in its mark's colour and, for the working mark, a ring driven by a looping
 * animation. Changes of mark, visibility and motion preference lead to updatePulsing(), which
 * decides whether the animation runs; hiding stops it directly. The ring's opacity and scale are
 * computed from the animation's progress at each paint. A separate accessible interface presents
 * the dot to assistive tools as a picture.
 */
#include "ui/StatusDot.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"
#include "ui/ScrollAwareAccessible.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

// Sets both the ring's largest scale and the widget's side, so the grown ring just fits.
constexpr qreal frameFactor = 2.25;

// A dot reads as one image named by its label, as assistive tools read a picture.
class StatusDotAccessible : public ScrollAwareAccessible {
public:
    explicit StatusDotAccessible(StatusDot* dot)
        : ScrollAwareAccessible(dot, QAccessible::Graphic)
    {
    }

    // The child functions agree that there are none, so the dot is read as a single element.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* statusDotFactory(const QString&, QObject* object)
{
    // Qt offers the factory objects of other classes too; returning null declines them, along with
    // dots hidden from assistive tools.
    auto* dot = qobject_cast<StatusDot*>(object);
    return dot && !accessibility::isHidden(dot) ? new StatusDotAccessible(dot) : nullptr;
}

} // namespace

StatusDot::StatusDot(StatusMark mark, std::optional<QString> label, qreal size, QWidget* parent)
    : QWidget(parent)
    , mark_(mark)
    , label_(std::move(label))
    , size_(size)
    , pulse_(new QVariantAnimation(this))
{
    // A static local runs its initialiser once, so the factory is installed with the first dot and
    // not again for later ones.
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(statusDotFactory), true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(1400);
    pulse_->setEasingCurve(Easing::easeOut());
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&MotionPreference::shared(), &MotionPreference::changed, this, &StatusDot::updatePulsing);
    updateAccessibleName();
}

void StatusDot::setMark(StatusMark mark)
{
    if (mark == mark_)
        return;
    mark_ = mark;
    updatePulsing();
    updateAccessibleName();
    update();
}

void StatusDot::setLabel(std::optional<QString> label)
{
    label_ = std::move(label);
    updateAccessibleName();
}

void StatusDot::updateAccessibleName()
{
    // The label wins over the mark's default text, so a labelled dot keeps its name when the mark
    // changes.
    setAccessibleName(label_.value_or(status_mark::defaultText(mark_)));
}

void StatusDot::updatePulsing()
{
    // Says whether the dot is meant to pulse, even while hidden; running the animation also needs
    // the widget to be visible.
    pulsing_ = mark_ == StatusMark::working && !MotionPreference::shared().reduceMotion();
    if (pulsing_ && isVisible()) {
        if (pulse_->state() != QAbstractAnimation::Running)
            pulse_->start();
    } else {
        pulse_->stop();
    }
    update();
}

qreal StatusDot::ringOpacity() const
{
    if (MotionPreference::shared().reduceMotion())
        return 0.45;
    if (!pulsing_)
        return 0.6;
    // Halfway through the eased progress the opacity is 0.3 and the scale 1.625, so the ring fades
    // to nothing as it reaches full size.
    return 0.6 * (1 - pulse_->currentValue().toReal());
}

qreal StatusDot::ringScale() const
{
    if (MotionPreference::shared().reduceMotion())
        return 1.75;
    if (!pulsing_)
        return 1.0;
    return 1.0 + (frameFactor - 1.0) * pulse_->currentValue().toReal();
}

QSize StatusDot::sizeHint() const
{
    // A size of 8 gives a side of 18; fractions round up so that the ring is not cut off.
    const int side = int(std::ceil(frameFactor * size_));
    return {side, side};
}

void StatusDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The widget counts as visible by now, so a working dot created or marked while hidden starts
    // pulsing here.
    updatePulsing();
}

void StatusDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaves pulsing_ as it is; showing the dot again works it out anew.
    pulse_->stop();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = size_ / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(status_mark::color(mark_).current());
    painter.drawEllipse(centre, radius, radius);
    if (!hasRing())
        return;
    // The stroke scales with the ring, as the scaled shape would.
    const qreal scale = ringScale();
    QColor ring = status_mark::color(StatusMark::working).current();
    ring.setAlphaF(float(ringOpacity()));
    QPen pen(ring, 1.5 * scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset of half the 1.5 stroke puts the ring's outer edge on the dot's edge at scale 1.
    // For size 8 that is 3.25 + 0.75 = 4; at 2.25 it is 7.3125 + 1.6875 = 9, half the widget's
    // side of 18.
    const qreal strokeRadius = (radius - 0.75) * scale;
    painter.drawEllipse(centre, strokeRadius, strokeRadius);
}

} // namespace keldra
