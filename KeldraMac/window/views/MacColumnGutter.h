#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace keldra {

// The strip between the list and detail columns: a one-point line beside the list, then the rest
// of the gutter. The line takes the accent while its resize handle is hovered or dragged.
class MacColumnGutter : public QWidget {
    Q_OBJECT

public:
    static constexpr int gutterWidth = 5;
    static constexpr int lineWidth = 1;

    explicit MacColumnGutter(QWidget* parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    // Eases the line's colour to the highlight or back over 0.12 seconds.
    void setHighlighted(bool highlighted);
    // The line's colour as drawn now.
    QColor lineColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool highlighted_ = false;
    // 0 at rest, 1 highlighted; between while the change animates.
    qreal highlight_ = 0;
    QVariantAnimation* animation_;
};

} // namespace keldra
