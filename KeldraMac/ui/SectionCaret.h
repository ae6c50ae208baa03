#pragma once

#include <QWidget>

class QPainter;

namespace keldra {

// The small chevron that says whether a section is open: pointing right when closed, down when
// open, turning between the two over a time when its owner asks. Hidden from assistive tools; the
// section header's hint carries the state.
class SectionCaret : public QWidget {
    Q_OBJECT

public:
    SectionCaret(bool isOpen, qreal size, QWidget* parent = nullptr);

    // Degrees clockwise an open chevron is turned.
    static constexpr qreal openAngle = 90;

    bool isOpen() const { return isOpen_; }
    // Turns to the new state, eased in and out over the time (at once without one).
    void setOpen(bool isOpen, int milliseconds = 0);
    // Degrees clockwise the chevron is turned now: 90 when open, 0 when closed, between the two
    // while it turns.
    qreal rotation() const { return angle_; }

    // Draws the chevron centred in a square of the given side, turned clockwise by the degrees.
    static void paint(QPainter& painter, const QRectF& square, qreal degrees, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isOpen_;
    qreal size_;
    qreal angle_;
};

} // namespace keldra
