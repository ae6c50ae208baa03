#pragma once

#include <QString>

class QWidget;

namespace keldra::test {

// Renders the widget offscreen to <build>/screenshots/<name>.png for a look; returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace keldra::test
