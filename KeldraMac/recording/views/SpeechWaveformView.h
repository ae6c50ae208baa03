#pragma once

#include <QWidget>

#include <array>

class QVariantAnimation;

namespace keldra {

// A short row of bars following the level of the voice being recorded: each new level enters at
// the right and the older ones move left and fade, a scrolling history of the last moments.
class SpeechWaveformView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxBarCount = 24;
    static constexpr double decay = 0.85;

    // The bar count is kept within 2 to 24; lengths are points.
    SpeechWaveformView(float audioLevel, int barCount, double barWidth, double barSpacing, double maxBarHeight,
        double minBarHeight, QWidget* parent = nullptr);

    float audioLevel() const { return audioLevel_; }
    // A level that differs from the current one enters at the right. Levels that are not finite or
    // below 0 count as 0; levels above 1 are drawn as the formula gives.
    void setAudioLevel(float level);

    int barCount() const { return barCount_; }
    const std::array<double, maxBarCount>& smoothedLevels() const { return smoothedLevels_; }
    // The bar's height once the level's animation has run.
    double barHeight(int bar) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float audioLevel_;
    int barCount_;
    double barWidth_;
    double barSpacing_;
    double maxBarHeight_;
    double minBarHeight_;
    std::array<double, maxBarCount> smoothedLevels_{};
    // Where the bars were drawn when the last level came, for the ease between the two.
    std::array<double, maxBarCount> shownLevels_{};
    QVariantAnimation* animation_;
};

} // namespace keldra
