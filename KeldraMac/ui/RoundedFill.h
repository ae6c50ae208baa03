#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace keldra {

// A plain rounded rectangle behind its children (a radius beyond half the height makes a capsule); the colours are asked for at each paint, and it
// repaints when the appearance changes, so that it follows the appearance.
class RoundedFill : public QWidget {
public:
    RoundedFill(qreal radius, std::function<QColor()> fill, QWidget* parent = nullptr);

    // Outlines the shape with a line of the width, inside its edge.
    void setStroke(std::function<QColor()> colour, qreal width = 1);
    // Draws that outline in dashes of the length, with gaps as long.
    void setDash(qreal length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    std::function<QColor()> fill_;
    std::function<QColor()> stroke_;
    qreal strokeWidth_ = 1;
    qreal dash_ = 0;
};

} // namespace keldra
