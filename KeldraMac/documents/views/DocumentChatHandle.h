#pragma once

#include <QWidget>

#include <functional>

namespace keldra {

// The handle between a document and its chat pane: a hairline that takes a drag and reports how
// far the pointer moved since the drag began, then its end.
class DocumentChatHandle : public QWidget {
    Q_OBJECT

public:
    explicit DocumentChatHandle(QWidget* parent = nullptr);

signals:
    // Horizontal travel since the press, in points; negative to the left.
    void dragged(double translation, bool first);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double pressX_ = 0;
    bool dragging_ = false;
};

} // namespace keldra
