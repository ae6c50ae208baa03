#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace keldra {

// The recording mark: a dot that swells to 1.2 times its size at half opacity and back, over and
// over, while it runs. Hidden tabs stop it, so a recording in the background costs no frames.
class RecordingPulse : public QWidget {
    Q_OBJECT

public:
    RecordingPulse(bool isRunning, int diameter, QWidget* parent = nullptr);

    void setIsRunning(bool isRunning);
    bool isPulsing() const { return isPulsing_; }
    // How far into the swell the dot is: 0 at rest, 1 at its largest and faintest.
    qreal swell() const { return swell_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    int diameter_;
    bool isPulsing_ = false;
    qreal swell_ = 0;
    QVariantAnimation* animation_;
};

} // namespace keldra
