#pragma once

#include <QString>

class QMenu;

namespace keldra {

class NotebookChrome;
class Pasteboard;
class SandcellService;

// The notebook's entries at the top of the document menu: Restart and Run All while it has
// runnable cells and an editor, Copy as Markdown, Export .ipynb…, the work folder, the sandbox's
// entries while it has runnable cells, and a divider before the document's own entries.
class NotebookMenuItems {
public:
    // The general pasteboard and the shared service unless others are given.
    static void addTo(QMenu& menu, NotebookChrome& chrome, const QString& notebookId, Pasteboard* pasteboard = nullptr,
                      SandcellService* service = nullptr);
};

} // namespace keldra
