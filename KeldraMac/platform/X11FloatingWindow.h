#pragma once

#include <QtGlobal>

namespace keldra::x11_floating {

// Whether the display blends translucent windows: under X11 a compositing manager owns
// _NET_WM_CM_S0; elsewhere (Wayland, offscreen) the answer is yes.
bool hasCompositor();

// Asks the X11 window manager to keep the mapped window above the others, off the taskbar and
// pager and on every workspace, and to activate it at the time of the press that summoned it (0:
// the current time). Nothing happens off X11.
void floatAndActivate(quintptr window, quint32 time);

} // namespace keldra::x11_floating
