/*
 * Gives a widget the text colour of a settings colour entry, through Labels.
 */
#include "settings/views/MacSettingsColors.h"

#include "ui/Labels.h"

namespace keldra::MacSettingsColors {

void setTextColor(QWidget& widget, std::size_t entry)
{
    Labels::setTextColor(widget, current(entry));
}

} // namespace keldra::MacSettingsColors
