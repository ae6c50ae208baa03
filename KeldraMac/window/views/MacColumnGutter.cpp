/*
 * Paints the gutter as two filled rectangles and blends the line's colour from a single number,
 * highlight_. setHighlighted moves that number to its target, through the animation or at once
 * under reduced motion, and painting reads it back through lineColor.
 */
#include "window/views/MacColumnGutter.h"

#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Easing.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"

#include <QPainter>
#include <QVariantAnimation>

namespace keldra {

namespace {

constexpr int highlightMilliseconds = 120;

Color restingLine() { return Color::adaptive(Color::fromHex(0xE0D0C7), 0x3B3430); }
Color highlightedLine() { return Color::adaptive(Color::fromHex(0xB85520, 0.6), 0xD0652A, 0.6); }
Color gutterRest() { return Color::adaptive(Color::fromHex(0xFFFFFF), 0x1C1917); }

} // namespace

MacColumnGutter::MacColumnGutter(QWidget* parent)
    : QWidget(parent)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("column-gutter"));
    setFixedWidth(gutterWidth);
    animation_->setDuration(highlightMilliseconds);
    animation_->setEasingCurve(Easing::easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toReal();
        update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacColumnGutter::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    // Stopping first keeps a running animation from overwriting the value set directly below.
    animation_->stop();
    const qreal target = highlighted ? 1 : 0;
    if (MotionPreference::shared().reduceMotion()) {
        highlight_ = target;
        update();
        return;
    }
    // Starting from the current value avoids a jump when the direction turns midway: left at 0.4,
    // the line eases from 0.4 back to 0.
    animation_->setStartValue(highlight_);
    animation_->setEndValue(target);
    animation_->start();
}

QColor MacColumnGutter::lineColor() const
{
    return motion::between(restingLine().current(), highlightedLine().current(), highlight_);
}

void MacColumnGutter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With a width of 5 the line takes x = 0 and this fill x = 1 to 4.
    painter.fillRect(QRect(lineWidth, 0, width() - lineWidth, height()), gutterRest().current());
    painter.fillRect(QRect(0, 0, lineWidth, height()), lineColor());
}

} // namespace keldra
