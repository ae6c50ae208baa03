#pragma once

#include <QColor>

namespace keldra::accent_palette {

// Eight icon tints by index: a strong foreground and the pale background behind it. Indexes past
// the last take the last pair.
QColor accentForeground(int index);
QColor accentBackground(int index);

} // namespace keldra::accent_palette
