#pragma once

#include <QString>

class QAction;
class QMenu;

namespace keldra {

// A menu item's label that always shows both its text and its symbol, also in menus that would
// hide the symbol.
struct MacMenuItemLabel {
    QString title;
    QString systemImage;
    // An entry that destroys or hides what it acts on: its symbol is drawn in red.
    bool destructive = false;

    void apply(QAction& action) const;
    // Adds an item with this label to the menu.
    QAction* addTo(QMenu& menu) const;
};

} // namespace keldra
