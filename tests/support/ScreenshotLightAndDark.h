#pragma once

#include "support/PageBackground.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace keldra::test {

// Saves the widget on the page background as <name>-light.png and <name>-dark.png; returns both.
inline LightAndDark screenshotsLightAndDark(QWidget& widget, const QString& name)
{
    LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        fillWithPageBackground(widget);
        shots.of(dark) = takeScreenshot(widget, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
    return shots;
}

} // namespace keldra::test
