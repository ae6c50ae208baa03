#pragma once

#include <QImage>

#include <functional>

class QPainter;
class QWidget;

namespace keldra {

// What the drawing paints for the widget onto a clear image of its size and pixel ratio, with the
// pen and font a painter on the widget starts with, for a widget that copies its look.
QImage widgetImage(const QWidget& widget, const std::function<void(QPainter&)>& draw);

} // namespace keldra
