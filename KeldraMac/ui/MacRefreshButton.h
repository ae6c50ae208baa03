#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>

namespace keldra {

// The circular-arrow refresh button of the list title rows. It turns while its list loads: one
// clockwise turn every 0.8 seconds from the moment loading starts, easing back to rest when it ends.
// A click always calls the action; whether a click while loading does anything is the caller's call.
class MacRefreshButton : public QAbstractButton {
    Q_OBJECT

public:
    MacRefreshButton(bool isLoading, std::function<void()> action, QWidget* parent = nullptr);

    bool isLoading() const { return isLoading_; }
    // Only changes start or stop the spin: a button made while loading rests until the flag moves.
    void setLoading(bool isLoading);

    qreal rotation() const { return rotation_; }
    bool isSpinning() const;
    // The running animation, for tests that step it; none at rest.
    QVariantAnimation* animation() { return &animation_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isLoading_;
    qreal rotation_ = 0;
    QVariantAnimation animation_;
};

} // namespace keldra
