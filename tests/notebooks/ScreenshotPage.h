#pragma once

#include "support/ScreenshotLightAndDark.h"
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

} // namespace keldra::test
