#pragma once

class QWidget;

namespace keldra::disabled_focus {

// A control that holds the keyboard focus and is then disabled (a button that starts work and
// waits for it) hands the focus on: Qt gives it to the next control in the tab order, and a
// scroll area around the two scrolls to show that one. A click on a busy control would then leave
// the page scrolled away and the next key on whatever came after it, "Delete" as likely as not.
// Installed, the focus stays with the page instead: on the scroll area whose page holds the
// control, else on the control's own parent. Once is enough; before the first window shows.
void install();

// Where the focus of that control goes once it is disabled.
QWidget* holder(const QWidget& disabled);

} // namespace keldra::disabled_focus
