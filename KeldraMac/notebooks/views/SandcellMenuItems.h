#pragma once

#include <QString>
#include <QStringList>

class QMenu;

namespace keldra {

class NotebookSetupStore;
class SandcellService;

// The notebook menu's Python entries: "Reset Python Environment" and the packages installed only
// in this notebook, each with an entry that adds it to the user's setup.
class SandcellMenuItems {
public:
    // The shared service unless another is given; the setup store is the service's.
    static void addTo(QMenu& menu, const QString& notebookId, SandcellService* service = nullptr);

    // The extras whose package key no setup entry has, in their order.
    static QStringList notebookOnlyPackages(const QStringList& extras, const QStringList& setupPackages);
};

// The notebook menu's entry that shows the notebook's work folder in the file manager; absent
// while the notebook has none.
class NotebookWorkFolderMenuItem {
public:
    static void addTo(QMenu& menu, const QString& notebookId, SandcellService* service = nullptr);
};

} // namespace keldra
