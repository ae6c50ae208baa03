#pragma once

class QWidget;

namespace keldra {

// Shows the row's actions as its context menu. The menu belongs to the row's window, not to the
// row, and opens without blocking: an item may remove the very row it came from (also when
// assistive technology presses it while the menu stays open), which only takes the row's items out
// of the menu. The menu closes once an item runs.
void showActionsAsContextMenu(QWidget& row);

} // namespace keldra
