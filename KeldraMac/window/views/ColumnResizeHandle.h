#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace keldra {

// The grab area of a column gutter: the left-right resize cursor, hover reports, and the
// horizontal distance of a drag, always measured from where the press began.
class ColumnResizeHandle : public QWidget {
    Q_OBJECT

public:
    explicit ColumnResizeHandle(QWidget* parent = nullptr);

    std::function<void(bool)> onHover = [](bool) {};
    std::function<void(qreal)> onDrag = [](qreal) {};
    std::function<void()> onDragEnded = [] {};

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal windowX(const QMouseEvent* event) const;

    std::optional<qreal> dragStartX_;
};

} // namespace keldra
