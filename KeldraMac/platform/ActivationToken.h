#pragma once

#include <QString>

#include <functional>

namespace keldra::activation_token {

// Under Wayland a window takes the focus only with the desktop's activation token of the press that
// asked for it. Qt's Wayland plugin reads XDG_ACTIVATION_TOKEN when a window is shown or asks to be
// activated, and clears it once used; the token is set for the steps that show and activate the
// window and removed after them, so no program started later inherits it. Other platforms never
// read it. An empty token sets nothing.
void whileActivating(const QString& token, const std::function<void()>& activate);

} // namespace keldra::activation_token
