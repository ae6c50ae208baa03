#pragma once

#include <QTimer>
#include <QWidget>

namespace keldra {

// A small spinning arc that says work is running; it turns only while it is shown.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    ActivityIndicator(int side, QColor color, QWidget* parent = nullptr);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    QTimer timer_;
    int angle_ = 0;
};

} // namespace keldra
