#pragma once

#include <QWidget>

class QPainter;

namespace keldra {

// The small chevron that says whether a section is open: pointing right when closed, down when
// open. Hidden from assistive tools; the section header's hint carries the state.
class SectionCaret : public QWidget {
    Q_OBJECT

public:
    SectionCaret(bool isOpen, qreal size, QWidget* parent = nullptr);

    bool isOpen() const { return isOpen_; }
    void setOpen(bool isOpen);
    // Degrees clockwise the chevron is turned: 90 when open, 0 when closed.
    qreal rotation() const { return isOpen_ ? 90 : 0; }

    // Draws the chevron centred in a square of the given side.
    static void paint(QPainter& painter, const QRectF& square, bool isOpen, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isOpen_;
    qreal size_;
};

} // namespace keldra
