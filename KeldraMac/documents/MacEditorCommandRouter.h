#pragma once

#include "documents/MacEditorCommandTarget.h"

#include <QPointer>

namespace keldra {

// Routes formatting commands to the editor that currently takes them. A tab session keeps one for
// its document and one for its memory notes, and switches them off while the tab is hidden.
struct MacEditorCommandRouter {
    // Held weakly: the editor may go at any time.
    QPointer<MacEditorCommandTarget> target;
    bool isActive = false;
};

} // namespace keldra
