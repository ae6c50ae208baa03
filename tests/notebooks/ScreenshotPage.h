#pragma once

#include "support/PageBackground.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QVBoxLayout>
#include <QWidget>

namespace keldra::test {

// Fills the page with the window's page colour and gives it a column with a 24-point margin, for a
// screenshot of the views put in it.
inline QVBoxLayout* screenshotColumn(QWidget& page)
{
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Palette::pageBackground());
    page.setPalette(palette);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    return layout;
}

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
