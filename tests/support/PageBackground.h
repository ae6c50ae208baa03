#pragma once

#include "ui/Palette.h"

#include <QPalette>
#include <QWidget>

namespace keldra::test {

// Fills the widget with the page background of the current appearance, so a screenshot shows a
// view on the surface it sits on in the program. Header-only: the support library sits below the
// shared views.
inline void fillWithPageBackground(QWidget& page)
{
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, Palette::pageBackground());
    page.setPalette(colours);
}

} // namespace keldra::test
