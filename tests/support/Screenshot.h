#pragma once

#include <QString>

class QImage;
class QWidget;

namespace keldra::test {

// Renders the widget offscreen to <build>/screenshots/<name>.png for a look; returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);
// Saves an image already taken, such as a window's backing store.
QString saveScreenshot(const QImage& image, const QString& name);

} // namespace keldra::test
