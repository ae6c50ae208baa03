#pragma once

#include <QAccessibleObject>

namespace keldra {

// What assistive technology sees of the application: its windows, and the menus and other popups
// open now. Qt leaves popups out of the application's children, so a client that walks the tree
// (rather than following focus) never reaches a menu's items.
class ApplicationAccessible : public QAccessibleApplication {
public:
    // Makes the application use this interface, and reads the hidden widgets as hidden (see
    // accessibility::setHidden); before the first window shows.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
};

} // namespace keldra
