#pragma once

#include <QWidget>

class QSequentialAnimationGroup;
class QVariantAnimation;

namespace keldra {

// One bar of the round level badge: 4 points high at rest, up to 24 with the level, shaped by its
// place among the nine so that the row reads as a small wave.
class MacRecordingWaveBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barCount = 9;
    static constexpr qreal width = 3;
    static constexpr qreal restHeight = 4;
    static constexpr qreal maxHeight = 24;

    MacRecordingWaveBar(int index, float audioLevel, bool isActive, QWidget* parent = nullptr);

    void setValues(float audioLevel, bool isActive);
    // The height the bar moves to. A level that is not a finite number, or below 0, counts as 0.
    static qreal targetHeight(int index, float audioLevel, bool isActive);
    qreal targetHeight() const { return targetHeight(index_, audioLevel_, isActive_); }
    qreal shownHeight() const { return shownHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    float audioLevel_;
    bool isActive_;
    qreal shownHeight_;
    QSequentialAnimationGroup* motion_;
    QVariantAnimation* grow_;
};

} // namespace keldra
