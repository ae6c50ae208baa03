#pragma once

#include "core/MacSection.h"

#include <QString>

namespace keldra::mac_tab_title {

// The title of a tab opened on an item of the section when the caller gives none ("Thread").
QString forItem(MacSection section);
// The title of the section's empty page ("New Thread").
QString forEmptyPage(MacSection section);

} // namespace keldra::mac_tab_title
