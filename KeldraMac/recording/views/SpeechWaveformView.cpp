#include "recording/views/SpeechWaveformView.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int levelAnimationMs = 80;

float waveformLevel(float level)
{
    return std::isfinite(level) && level > 0 ? level : 0.0f;
}

} // namespace

SpeechWaveformView::SpeechWaveformView(float audioLevel, int barCount, double barWidth, double barSpacing,
    double maxBarHeight, double minBarHeight, QWidget* parent)
    : QWidget(parent)
    , audioLevel_(waveformLevel(audioLevel))
    , barCount_(std::clamp(barCount, 2, maxBarCount))
    , barWidth_(barWidth)
    , barSpacing_(barSpacing)
    , maxBarHeight_(maxBarHeight)
    , minBarHeight_(minBarHeight)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("speech-waveform"));
    setMinimumHeight(static_cast<int>(std::ceil(maxBarHeight_)));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(levelAnimationMs);
    animation_->setEasingCurve(Easing::easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SpeechWaveformView::setAudioLevel(float level)
{
    level = waveformLevel(level);
    if (level == audioLevel_)
        return;
    audioLevel_ = level;
    const double progress = animation_->state() == QAbstractAnimation::Running ? animation_->currentValue().toDouble() : 1.0;
    for (int bar = 0; bar < barCount_; ++bar) {
        const auto k = static_cast<std::size_t>(bar);
        shownLevels_[k] += (smoothedLevels_[k] - shownLevels_[k]) * progress;
    }
    for (int bar = 0; bar + 1 < barCount_; ++bar)
        smoothedLevels_[static_cast<std::size_t>(bar)] = smoothedLevels_[static_cast<std::size_t>(bar + 1)] * decay;
    smoothedLevels_[static_cast<std::size_t>(barCount_ - 1)] = level;
    animation_->stop();
    // A hidden row does not animate: it shows the new levels once it is drawn.
    if (isVisible())
        animation_->start();
}

double SpeechWaveformView::barHeight(int bar) const
{
    if (bar < 0 || bar >= barCount_)
        return 0;
    return minBarHeight_ + smoothedLevels_[static_cast<std::size_t>(bar)] * (maxBarHeight_ - minBarHeight_);
}

QSize SpeechWaveformView::sizeHint() const
{
    const double width = barCount_ * barWidth_ + (barCount_ - 1) * barSpacing_;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(maxBarHeight_))};
}

void SpeechWaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double progress = animation_->state() == QAbstractAnimation::Running ? animation_->currentValue().toDouble() : 1.0;
    const double rowWidth = barCount_ * barWidth_ + (barCount_ - 1) * barSpacing_;
    const double left = (width() - rowWidth) / 2;
    const double middle = height() / 2.0;
    const QColor bottom = Palette::accent();
    const QColor top = Palette::lightOrange();
    for (int bar = 0; bar < barCount_; ++bar) {
        const auto k = static_cast<std::size_t>(bar);
        const double level = shownLevels_[k] + (smoothedLevels_[k] - shownLevels_[k]) * progress;
        const double barHeight = minBarHeight_ + level * (maxBarHeight_ - minBarHeight_);
        const QRectF shape(left + bar * (barWidth_ + barSpacing_), middle - barHeight / 2, barWidth_, barHeight);
        QLinearGradient fill(shape.bottomLeft(), shape.topLeft());
        fill.setColorAt(0, bottom);
        fill.setColorAt(1, top);
        QPainterPath path;
        path.addRoundedRect(shape, barWidth_ / 2, barWidth_ / 2);
        painter.fillPath(path, fill);
    }
}

} // namespace keldra
