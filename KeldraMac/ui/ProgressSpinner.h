#pragma once

#include <QColor>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace keldra {

// A small indeterminate progress spinner: a ring of fading spokes in one tint, turning while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int spokes = 8;
    static constexpr int stepMilliseconds = 90;

    explicit ProgressSpinner(QColor tint = Qt::white, QWidget* parent = nullptr, int side = 16);

    // The spinner as it looks at one step of its turn, for places that take a picture, not a widget.
    static void paintFrame(QPainter& painter, const QRectF& area, const QColor& tint, int step);

    QColor tint() const { return tint_; }
    void setTint(QColor tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor tint_;
    int side_;
    QTimer timer_;
    int step_ = 0;
};

} // namespace keldra
