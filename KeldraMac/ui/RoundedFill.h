#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace keldra {

// A plain rounded rectangle behind its children; the colours are asked for at each paint, and it
// repaints when the appearance changes, so that it follows the appearance.
class RoundedFill : public QWidget {
public:
    RoundedFill(qreal radius, std::function<QColor()> fill, QWidget* parent = nullptr);

    // Outlines the shape with a line of the width, inside its edge.
    void setStroke(std::function<QColor()> colour, qreal width = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    std::function<QColor()> fill_;
    std::function<QColor()> stroke_;
    qreal strokeWidth_ = 1;
};

} // namespace keldra
