/*
 * Chooses at each paint between the base class, while the pointer or a mouse button is in play,
 * and a kept image at rest. The image is drawn again when the option, style or pixel ratio differs
 * from what it was drawn with.
 */
#include "ui/KeptScrollBar.h"

#include "ui/WidgetImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

namespace keldra {

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

// A button held over another widget counts too, as mouseButtons() covers the whole application.
// With a style whose bars are transient, the bar never counts as at rest.
bool KeptScrollBar::atRest() const
{
    // Then the style shows no part as hovered or pressed, which only the base class knows of.
    return !underMouse() && !isSliderDown() && QGuiApplication::mouseButtons() == Qt::NoButton &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

bool KeptScrollBar::showsAsKept(const QStyleOptionSlider& option, qreal ratio) const
{
    // Scrolling changes sliderPosition and so draws anew; the copy serves repaints in which the
    // bar itself has not moved.
    const QStyleOptionSlider& kept = keptOption_;
    return !kept_.isNull() && kept_.devicePixelRatio() == ratio && keptStyle_ == style() &&
           option.rect == kept.rect && option.state == kept.state && option.direction == kept.direction &&
           option.palette.cacheKey() == kept.palette.cacheKey() && option.minimum == kept.minimum &&
           option.maximum == kept.maximum && option.sliderPosition == kept.sliderPosition &&
           option.sliderValue == kept.sliderValue && option.singleStep == kept.singleStep &&
           option.pageStep == kept.pageStep && option.orientation == kept.orientation &&
           option.upsideDown == kept.upsideDown;
}

void KeptScrollBar::paintEvent(QPaintEvent* event)
{
    if (!atRest()) {
        QScrollBar::paintEvent(event);
        return;
    }
    // What the base class draws at rest.
    QStyleOptionSlider option;
    initStyleOption(&option);
    // All parts are drawn and none is highlighted.
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    if (!showsAsKept(option, ratio)) {
        kept_ = widgetImage(*this, [&](QPainter& drawing) {
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &drawing, this);
        });
        keptOption_ = option;
        keptStyle_ = style();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), kept_);
}

} // namespace keldra
