#pragma once

#include <QString>

#include <string>

class QColor;
class QImage;
class QRect;
class QWidget;

namespace keldra::test {

// Renders the widget offscreen to <build>/screenshots/<name>.png for a look; returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);
// Saves an image already taken, such as a window's backing store.
QString saveScreenshot(const QImage& image, const QString& name);

// The widget as the screenshot shows it, also saved as <name>.png.
QImage takeScreenshot(QWidget& widget, const QString& name);
// Whether the whole image is one colour: nothing was drawn beyond a fill.
bool isBlank(const QImage& image);
// How many pixels of the area are not the colour: the ink of text or a glyph drawn over a fill.
int pixelsUnlike(const QImage& image, const QRect& area, const QColor& colour);
// The colour as "#rrggbb", readable in a failed comparison.
std::string hex(const QColor& colour);

} // namespace keldra::test
