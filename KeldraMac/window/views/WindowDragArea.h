#pragma once

#include <QWidget>

namespace keldra {

// An empty area that moves its window when dragged; a double-click maximises or restores it.
class WindowDragArea : public QWidget {
    Q_OBJECT

public:
    explicit WindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace keldra
