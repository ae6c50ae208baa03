/*
 * Paints a wave worked out from elapsed time, not from stored positions. The first showEvent()
 * starts the clock, the ticker asks for repaints, and paintEvent() turns lift() into a height and
 * an opacity for each dot. Hiding stops only the ticker: the clock runs on, so the wave comes back
 * at the phase it would have reached.
 */
#include "chat/views/MacTypingIndicator.h"

#include "ui/Appearance.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

constexpr int typingDot = 5;
constexpr int typingGap = 5;
constexpr int typingRise = 3;
constexpr qreal typingHalfCycle = 0.6;
constexpr qreal typingStagger = 0.2;

} // namespace

MacTypingIndicator::MacTypingIndicator(QWidget* parent)
    : QWidget(parent)
    , ticker_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("chat-typing-indicator"));
    setAccessibleName(tr("Answering"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The ticker only asks for frames; each dot's place comes from the time since the wave began.
    ticker_->setStartValue(0.0);
    ticker_->setEndValue(1.0);
    ticker_->setDuration(1000);
    ticker_->setLoopCount(-1);
    connect(ticker_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&MotionPreference::shared(), &MotionPreference::changed, this,
            &MacTypingIndicator::followMotionPreference);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize MacTypingIndicator::sizeHint() const
{
    // 3 * 5 + 2 * 5 = 25 wide and 5 + 3 = 8 high, with the rise included so that a raised dot is
    // not cut off.
    return {3 * typingDot + 2 * typingGap, typingDot + typingRise};
}

qreal MacTypingIndicator::lift(int dot) const
{
    if (!animating_)
        return 0;
    // Kept still, the dots show the raised state without moving.
    if (MotionPreference::shared().reduceMotion() || !clock_.isValid())
        return 1;
    // Each dot starts 0.2 s after the one before; until its turn the value is negative and the dot
    // rests.
    const qreal since = clock_.elapsed() / 1000.0 - typingStagger * dot;
    if (since <= 0)
        return 0;
    // The phase runs from 0 to 2 over 1.2 s and is folded at 1 for the way down: 0.9 s gives 1.5,
    // which folds to 0.5.
    const qreal phase = std::fmod(since, 2 * typingHalfCycle) / typingHalfCycle;
    static const QEasingCurve easing(QEasingCurve::InOutSine);
    return easing.valueForProgress(phase <= 1 ? phase : 2 - phase);
}

void MacTypingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The top of a dot at rest: 3 in a widget 8 high, so a full lift reaches 0.
    const qreal top = (height() - typingDot - typingRise) / 2.0 + typingRise;
    for (int dot = 0; dot < 3; ++dot) {
        const qreal lifted = lift(dot);
        QColor fill = Palette::accent();
        fill.setAlphaF(fill.alphaF() * (0.4 + 0.6 * lifted));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(dot * (typingDot + typingGap), top - typingRise * lifted, typingDot, typingDot));
    }
}

void MacTypingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!animating_) {
        animating_ = true;
        clock_.start();
    }
    followMotionPreference();
}

void MacTypingIndicator::hideEvent(QHideEvent* event)
{
    ticker_->stop();
    QWidget::hideEvent(event);
}

void MacTypingIndicator::followMotionPreference()
{
    // Also run from showEvent(), so a preference changed while hidden is picked up on the next
    // show.
    if (animating_ && isVisible() && !MotionPreference::shared().reduceMotion())
        ticker_->start();
    else
        ticker_->stop();
    update();
}

} // namespace keldra
