#pragma once

#include <QImage>
#include <QString>

#include <string>

class QColor;
class QRect;
class QWidget;

namespace testing {
class AssertionResult;
}

namespace keldra::test {

// One picture of a view in each appearance.
struct LightAndDark {
    QImage light;
    QImage dark;

    QImage& of(bool isDark) { return isDark ? dark : light; }
};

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
// Passes when each picture shows more than a fill and the two differ: the view drew itself and
// followed the appearance.
testing::AssertionResult drawnInLightAndDark(const LightAndDark& shots);
// Passes when the part is there within root, shown and of some size, and draws over its own fill in
// both pictures of root.
testing::AssertionResult shownInLightAndDark(const LightAndDark& shots, const QWidget& root, const QWidget* part);
// The colour as "#rrggbb", readable in a failed comparison.
std::string hex(const QColor& colour);

} // namespace keldra::test
