#pragma once

#include "imports/ImportCoordinator.h"

namespace keldra {

// What the floating launcher asks of the program that hosts it.
class LauncherHosting {
public:
    virtual ~LauncherHosting() = default;
    virtual void showMainWindow() = 0;
    virtual void endMainWindowSheets() = 0;
    virtual void chooseImport(ImportMenuChoice choice) = 0;
};

} // namespace keldra
