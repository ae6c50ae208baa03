#include "settings/views/MacSettingsColors.h"

#include <QPalette>
#include <QWidget>

namespace keldra::MacSettingsColors {

void setTextColor(QWidget& widget, std::size_t entry)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, current(entry));
    palette.setColor(QPalette::Text, current(entry));
    widget.setPalette(palette);
}

} // namespace keldra::MacSettingsColors
