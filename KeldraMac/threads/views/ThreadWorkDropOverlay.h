#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace keldra {

// What covers the Thread screen while files hover over it or are being linked. Takes no clicks.
class ThreadWorkDropOverlay : public QWidget {
    Q_OBJECT

public:
    explicit ThreadWorkDropOverlay(QWidget* parent = nullptr);

    // Shown while either holds, fading in and out; "Linking…" with a progress indicator while linking.
    void setState(bool isDropTargeted, bool isLinking);
    // Whether it is shown or coming; false while it fades out.
    bool isShown() const { return isShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* symbol_;
    QProgressBar* progress_;
    QLabel* title_;
    bool isShown_ = false;
};

} // namespace keldra
