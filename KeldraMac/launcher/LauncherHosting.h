#pragma once

#include "imports/ImportMenuChoice.h"

namespace keldra {

// The main-window side of the program that hosts the floating launcher; the launcher holds it
// without keeping it, and does without it when it is gone.
class LauncherHosting {
public:
    virtual ~LauncherHosting() = default;
    virtual void showMainWindow() = 0;
    virtual void endMainWindowSheets() = 0;
    virtual void chooseImport(ImportMenuChoice choice) = 0;
};

} // namespace keldra
