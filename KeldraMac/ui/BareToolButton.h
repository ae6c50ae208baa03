#pragma once

#include <QToolButton>

namespace keldra {

// A tool button that is only its square icon, centred, in the icon's mode for its state: as a tool
// button styled with no border, background or padding, without a style sheet, whose parsing and
// polish cost a toolbar of them more than the rest of its screen's title. Not for a button with a
// menu.
class BareToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
