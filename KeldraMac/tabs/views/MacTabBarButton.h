#pragma once

#include "ui/Color.h"

#include <QAbstractButton>

namespace keldra {

// A plain symbol button of the tab bar, clickable over its whole frame; drawn at 0.3 opacity while
// disabled, and at any opacity its owner sets.
class MacTabBarButton : public QAbstractButton {
    Q_OBJECT

public:
    MacTabBarButton(QString symbol, int pointSize, Color color, QSize frame, QWidget* parent = nullptr);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // The opacity it is drawn with: its own, times 0.3 while disabled.
    double drawnOpacity() const { return isEnabled() ? opacity_ : opacity_ * 0.3; }

    QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString symbol_;
    int pointSize_;
    Color color_;
    QSize frame_;
    double opacity_ = 1.0;
};

} // namespace keldra
