#pragma once

#include "support/PageBackground.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace keldra::test {

// Saves the widget on the page background as <name>-light.png and <name>-dark.png.
inline void screenshotsLightAndDark(QWidget& widget, const QString& name)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        fillWithPageBackground(widget);
        saveScreenshot(widget, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace keldra::test
