#pragma once

#include "ui/PaletteWidgets.h"

#include <QPushButton>

#include <functional>

namespace keldra {

// The toggle of a disclosure group: its title after a chevron that points right while the group is
// closed and down while it is open. Assistive tools read it as a button, expanded or collapsed, not
// as a check box. A click asks the owner, on the next turn of the event loop, for the other state;
// the owner makes the toggle anew.
class DisclosureButton : public QPushButton {
    Q_OBJECT
    // Read by assistive tools as the disclosure's expanded state.
    Q_PROPERTY(bool open READ isOpen CONSTANT)

public:
    struct Look {
        QFont font;
        PaletteWidgets::Role title;
        PaletteWidgets::Role chevron;
        int chevronSize = 12;
    };

    DisclosureButton(const QString& objectName, const QString& title, const Look& look, bool isOpen,
                     std::function<void(bool open)> setOpen, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }

private:
    bool open_;
};

} // namespace keldra
