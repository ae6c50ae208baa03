/*
 * Draws a seek track and turns pointer drags and assistive steps into onSeek_ calls in seconds. A
 * press or drag stores a fraction that overrides the played one until release, which clears it and
 * then seeks. Seeking does not touch value_: the drawn position moves on only when the owner calls
 * setValue(). Hover and drag together decide the target of the thumb's scale animation. The
 * accessible object keeps no state of its own and reads the widget each time.
 */
#include "ui/MacPlayerScrubber.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace keldra {

namespace {

constexpr int trackHeight = 20;
constexpr double railHeight = 4;
constexpr double thumbSide = 12;
// At this scale the thumb's radius is 6 * 0.01 = 0.06 pixels, too small to notice.
constexpr double hiddenScale = 0.01;
constexpr double step = 10;

// Whole seconds for display: the fraction dropped, clamped into range first so that no
// out-of-range or non-finite time reaches the integer conversion.
long long wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // The limit lies well inside the range of long long. The cast drops the fraction towards zero,
    // so 59.9 becomes 59 and -0.5 becomes 0.
    constexpr double limit = 1e15;
    return static_cast<long long>(std::clamp(seconds, -limit, limit));
}

double finiteOrZero(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

// The track as assistive technology reads it: a slider over the seconds, one element, whose value
// reads "4 of 100 seconds" and whose steps seek 10 seconds back or forward from the position,
// unclamped, whether or not the track takes drags. A tool that sets a value steps towards it.
class ScrubberAccessible : public ScrollAwareAccessible, public QAccessibleValueInterface {
public:
    explicit ScrubberAccessible(MacPlayerScrubber* scrubber)
        : ScrollAwareAccessible(scrubber, QAccessible::Slider)
    {
    }

    // The class has two bases, so the cast to the value interface must come before the conversion
    // to void*: the caller needs the address of that base, not of the whole object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : ScrollAwareAccessible::interface_cast(type);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return scrubber().accessibilityValue();
        return ScrollAwareAccessible::text(kind);
    }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& action) override
    {
        if (action == increaseAction())
            scrubber().accessibilityIncrement();
        else if (action == decreaseAction())
            scrubber().accessibilityDecrement();
    }

    QVariant currentValue() const override { return finiteOrZero(scrubber().value()); }
    // Only the direction of the target counts, not its distance: at 40 seconds, setting 90 seeks
    // to 50. A target equal to the position does nothing.
    void setCurrentValue(const QVariant& value) override
    {
        const double target = value.toDouble();
        if (target > scrubber().value())
            scrubber().accessibilityIncrement();
        else if (target < scrubber().value())
            scrubber().accessibilityDecrement();
    }
    // A negative or non-finite total reads as 0, so the maximum is not below the minimum.
    QVariant maximumValue() const override { return std::max(finiteOrZero(scrubber().total()), 0.0); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return step; }

private:
    MacPlayerScrubber& scrubber() const { return *static_cast<MacPlayerScrubber*>(widget()); }
};

// Returning null declines the object, and Qt goes on to ask the other installed factories.
QAccessibleInterface* scrubberFactory(const QString&, QObject* object)
{
    auto* scrubber = qobject_cast<MacPlayerScrubber*>(object);
    return scrubber && !accessibility::isHidden(scrubber) ? new ScrubberAccessible(scrubber) : nullptr;
}

} // namespace

MacPlayerScrubber::MacPlayerScrubber(double value, double total, bool isEnabled, std::function<void(double)> onSeek,
                                     QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , total_(total)
    , isEnabled_(isEnabled)
    , onSeek_(std::move(onSeek))
    , thumb_(new QVariantAnimation(this))
{
    // The static is initialised once per process, so the factory is installed by the first
    // scrubber alone; the comma expression gives the static its value.
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(scrubberFactory), true);
    setObjectName(QStringLiteral("player-scrubber"));
    setAccessibleName(tr("Playback position"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    thumb_->setDuration(100);
    thumb_->setEasingCurve(Easing::easeOut());
    connect(thumb_, &QVariantAnimation::valueChanged, this, [this](const QVariant& scale) {
        thumbScale_ = scale.toDouble();
        update();
    });
    // The eased curve ends a hair short of its end value; settle on it exactly.
    connect(thumb_, &QVariantAnimation::finished, this, [this] {
        thumbScale_ = thumb_->endValue().toDouble();
        update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    updateAccessibility();
}

void MacPlayerScrubber::setValue(double value)
{
    value_ = value;
    updateAccessibility();
    update();
}

void MacPlayerScrubber::setTotal(double total)
{
    total_ = total;
    updateAccessibility();
    update();
}

void MacPlayerScrubber::setSeekEnabled(bool isEnabled)
{
    isEnabled_ = isEnabled;
    update();
}

double MacPlayerScrubber::fraction() const
{
    // The drag wins over the played position, so setValue() calls during playback do not pull the
    // thumb away from the pointer.
    if (dragFraction_)
        return *dragFraction_;
    // The negated comparison also catches a NaN total, and the second test a non-finite ratio,
    // before either can reach the clamp. A value of 30 in 120 gives 0.25; 130 in 120 is clamped to
    // 1.
    if (!(total_ > 0) || !std::isfinite(value_ / total_))
        return 0;
    return std::clamp(value_ / total_, 0.0, 1.0);
}

QString MacPlayerScrubber::accessibilityValue() const
{
    return QString::number(wholeSeconds(value_)) + tr(" of ") + QString::number(wholeSeconds(total_)) + tr(" seconds");
}

// Qt's AT-SPI bridge sends a slider's value as a number alone and never its text: screen readers
// there hear the spoken position as the description.
void MacPlayerScrubber::updateAccessibility()
{
    setAccessibleDescription(accessibilityValue());
    QAccessibleValueChangeEvent changed(this, finiteOrZero(value_));
    QAccessible::updateAccessibility(&changed);
}

void MacPlayerScrubber::accessibilityIncrement()
{
    if (onSeek_)
        onSeek_(value_ + step);
}

void MacPlayerScrubber::accessibilityDecrement()
{
    if (onSeek_)
        onSeek_(value_ - step);
}

double MacPlayerScrubber::trackWidth() const
{
    // At least 1, because fractionAt() divides by it and a widget can have zero width.
    return width() <= 1 ? 1.0 : double(width());
}

double MacPlayerScrubber::fractionAt(double x) const
{
    // A drag can go on beyond the widget's edges, so the result is clamped: on a 200 pixel track,
    // x = 50 gives 0.25 and x = -30 gives 0.
    return std::clamp(x / trackWidth(), 0.0, 1.0);
}

void MacPlayerScrubber::updateThumb()
{
    const double target = isHovered_ || dragFraction_ ? 1.0 : hiddenScale;
    // Nothing to do when the animation is already heading for the target or has settled there. The
    // exact comparison with thumbScale_ works because the finished handler stores the end value
    // itself. Before the first run the end value is unset and reads as 0, which matches neither
    // target.
    if (thumb_->endValue().toDouble() == target && (thumb_->state() == QAbstractAnimation::Running || thumbScale_ == target))
        return;
    thumb_->stop();
    // Starting from the scale drawn now lets a change of direction halfway through go on without a
    // jump.
    thumb_->setStartValue(thumbScale_);
    thumb_->setEndValue(target);
    thumb_->start();
}

QSize MacPlayerScrubber::sizeHint() const
{
    return {160, trackHeight};
}

QSize MacPlayerScrubber::minimumSizeHint() const
{
    return {int(thumbSide), trackHeight};
}

void MacPlayerScrubber::enterEvent(QEnterEvent* event)
{
    isHovered_ = true;
    updateThumb();
    QWidget::enterEvent(event);
}

void MacPlayerScrubber::leaveEvent(QEvent* event)
{
    // The thumb stays at full size if a drag is still under way, since updateThumb() also looks at
    // dragFraction_.
    isHovered_ = false;
    updateThumb();
    QWidget::leaveEvent(event);
}

void MacPlayerScrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && canSeek()) {
        // Set on the press itself, so a click without any movement also has a fraction and seeks
        // on release.
        dragFraction_ = fractionAt(event->position().x());
        updateThumb();
        update();
    }
    event->accept();
}

void MacPlayerScrubber::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no button of its own, so the held buttons are tested. If seeking became
    // possible only after the press, the drag begins here.
    if ((event->buttons() & Qt::LeftButton) && canSeek()) {
        dragFraction_ = fractionAt(event->position().x());
        update();
    }
    event->accept();
}

void MacPlayerScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Worked out before the reset below, which clears the fraction it tests. If seeking was
    // switched off during the drag, the release ends the drag without a seek.
    const bool seek = canSeek() && dragFraction_.has_value();
    // The release point decides, not the last move: a quarter along a 200 second track gives 50.
    const double target = total_ * fractionAt(event->position().x());
    dragFraction_.reset();
    updateThumb();
    update();
    // Called after the drag state is cleared, so a handler that calls setValue() already has its
    // value drawn rather than the old drag fraction.
    if (seek && onSeek_)
        onSeek_(target);
    event->accept();
}

void MacPlayerScrubber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimming follows the flag alone; a track with no duration keeps full opacity although
    // canSeek() refuses it.
    painter.setOpacity(isEnabled_ ? 1.0 : 0.5);
    const double width = trackWidth();
    const double midY = height() / 2.0;
    const double f = fraction();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::faintFill());
    painter.drawRoundedRect(QRectF(0, midY - railHeight / 2, width, railHeight), railHeight / 2, railHeight / 2);
    const QColor accent = Palette::accent();
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(0, midY - railHeight / 2, width * f, railHeight), railHeight / 2, railHeight / 2);
    const double radius = thumbSide / 2 * thumbScale_;
    painter.drawEllipse(QPointF(width * f, midY), radius, radius);
}

} // namespace keldra
