#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace keldra {

// A plain rounded rectangle behind its children; the colour is asked for at each paint so that it
// follows the appearance.
class RoundedFill : public QWidget {
public:
    RoundedFill(qreal radius, std::function<QColor()> fill, QWidget* parent = nullptr);

    // A 1-point line along the edge, in a colour also asked for at each paint.
    void setOutline(std::function<QColor()> outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    std::function<QColor()> fill_;
    std::function<QColor()> outline_;
};

} // namespace keldra
