#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QVariantAnimation;

namespace keldra {

// Three accent dots that rise and fall one after another while an answer streams in and has
// nothing to show yet. The wave starts when the indicator is first shown and runs while it is.
class MacTypingIndicator : public QWidget {
    Q_OBJECT

public:
    explicit MacTypingIndicator(QWidget* parent = nullptr);

    bool animating() const { return animating_; }
    // How far dot 0, 1 or 2 has risen, from 0 (at rest, faint) to 1 (3 points up, opaque).
    qreal lift(int dot) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followMotionPreference();

    bool animating_ = false;
    QElapsedTimer clock_;
    QVariantAnimation* ticker_;
};

} // namespace keldra
