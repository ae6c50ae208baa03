#pragma once

#include <functional>

class QAbstractButton;

namespace keldra {

// For a checkable button whose checked state its owner keeps, and which a click leaves alone: a
// screen reader's toggle flips the state without a click. Such a flip is put back at once and
// taken as the click it stands for. `ownerChecked` tells the state the owner wants shown.
void takeAccessibleToggleAsClick(QAbstractButton& button, std::function<bool()> ownerChecked);

} // namespace keldra
