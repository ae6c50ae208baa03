#pragma once

#include <QObject>
#include <QVariantAnimation>

namespace keldra {

// The endless pulse of the dot that marks the memory being recorded: once started, the dot grows
// to 1.3 times its size while fading to half opacity over 0.9 seconds, then comes back over the
// next 0.9 seconds, for as long as it is shown. A painted list reads the scale and opacity and
// repaints on changed().
class RecordingPulseModifier : public QObject {
    Q_OBJECT

public:
    explicit RecordingPulseModifier(QObject* parent = nullptr);

    bool isPulsing() const { return isPulsing_; }
    // The dot appeared: starts the pulse, once.
    void start();
    // The dot went away: the pulse rests until a dot appears again.
    void stop();

    qreal scale() const;
    qreal opacity() const;
    // The running animation, for tests that step it.
    QVariantAnimation& animation() { return animation_; }

signals:
    void changed();

private:
    // 0 at rest, 1 at the pulse's widest.
    qreal extent() const;

    bool isPulsing_ = false;
    QVariantAnimation animation_;
};

} // namespace keldra
