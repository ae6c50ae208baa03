#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace keldra {

// A small indeterminate progress spinner: a ring of fading spokes in one tint, turning while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(QColor tint = Qt::white, QWidget* parent = nullptr, int side = 16);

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
