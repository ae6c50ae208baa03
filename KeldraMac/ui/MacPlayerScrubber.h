#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace keldra {

// A thin seek track: a rail, the played part in the accent and a round thumb that shows while the
// pointer is over the track or drags it. A click or a drag moves the thumb with the pointer and
// seeks once, on release. Assistive tools read it as a slider over the seconds and step it 10
// seconds back or forward. It takes no keys. It knows nothing about audio: seeks go to onSeek in
// seconds.
class MacPlayerScrubber : public QWidget {
    Q_OBJECT

public:
    MacPlayerScrubber(double value, double total, bool isEnabled, std::function<void(double)> onSeek,
                      QWidget* parent = nullptr);

    void setValue(double value);
    void setTotal(double total);
    void setSeekEnabled(bool isEnabled);

    const std::optional<double>& dragFraction() const { return dragFraction_; }
    bool isHovered() const { return isHovered_; }
    // The played fraction drawn now.
    double fraction() const;
    // The thumb's scale drawn now: 1 while hovered or dragging, 0.01 otherwise, eased between.
    double thumbScale() const { return thumbScale_; }
    double value() const { return value_; }
    double total() const { return total_; }
    QString accessibilityValue() const;

    void accessibilityIncrement();
    void accessibilityDecrement();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool canSeek() const { return isEnabled_ && total_ > 0; }
    double trackWidth() const;
    double fractionAt(double x) const;
    void updateThumb();
    void updateAccessibility();

    double value_;
    double total_;
    bool isEnabled_;
    std::function<void(double)> onSeek_;
    std::optional<double> dragFraction_;
    bool isHovered_ = false;
    double thumbScale_ = 0.01;
    QVariantAnimation* thumb_;
};

} // namespace keldra
