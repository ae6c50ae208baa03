/*
 * Fills a notebook's menu from what the service knows at the moment addTo() is called; later
 * changes don't alter a menu already built. Each entry only connects an action, and the work is
 * done on triggering by the repairs, the setup store or the file viewer. Entries that would have
 * nothing to act on are left out: the packages submenu without extra packages, the folder entry
 * without a folder.
 */
#include "notebooks/views/SandcellMenuItems.h"

#include "core/PlatformWords.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellRepairs.h"
#include "notebooks/SandcellService.h"
#include "platform/FileViewer.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace keldra {

namespace {

QIcon menuSymbol(const QString& name)
{
    return Symbols::icon(name, 14, Palette::primaryText());
}

QAction* menuEntry(QMenu& menu, const QString& objectName, const QString& symbol, const QString& title,
                   const QString& tooltip)
{
    QAction* action = menu.addAction(menuSymbol(symbol), Labels::menuText(title));
    action->setObjectName(objectName);
    action->setToolTip(tooltip);
    return action;
}

} // namespace

// Both sides are compared by package key, not by spelling, while the result keeps the names as the
// extras give them. With extras "numpy" and "rich" and a setup entry whose key equals that of
// "numpy", the result is "rich".
QStringList SandcellMenuItems::notebookOnlyPackages(const QStringList& extras, const QStringList& setupPackages)
{
    QSet<QString> setupKeys;
    for (const QString& entry : setupPackages)
        setupKeys.insert(NotebookSetupStore::packageKey(entry));
    QStringList only;
    for (const QString& name : extras)
        if (!setupKeys.contains(NotebookSetupStore::packageKey(name)))
            only.append(name);
    return only;
}

void SandcellMenuItems::addTo(QMenu& menu, const QString& notebookId, SandcellService* service)
{
    SandcellService& target = service ? *service : SandcellService::shared();
    SandcellService* owner = &target;
    QAction* reset = menuEntry(menu, QStringLiteral("sandcell-reset"), QStringLiteral("arrow.counterclockwise"),
                               QStringLiteral("Reset Python Environment"),
                               QStringLiteral("Rebuilds Python from the base and your setup's packages; files in /work are kept"));
    // The service is the connection's context because the lambda dereferences it: if the service
    // goes first, the connection goes with it. The id is copied, since the caller's reference may
    // not last until the press.
    QObject::connect(reset, &QAction::triggered, owner,
                     [owner, notebookId] { sandcell_repairs::resetEnvironment(*owner, notebookId); });

    NotebookSetupStore& store = target.setupStore();
    const QStringList only = notebookOnlyPackages(target.extras().value(notebookId), store.setup().packages);
    if (only.isEmpty())
        return;
    QMenu* packages = menu.addMenu(menuSymbol(QStringLiteral("shippingbox")),
                                   QStringLiteral("Only in This Notebook (%1)").arg(only.size()));
    packages->setObjectName(QStringLiteral("sandcell-notebook-only"));
    packages->setToolTipsVisible(true);
    packages->menuAction()->setToolTip(QStringLiteral("Packages installed here beyond your setup. Other notebooks "
                                                      "don't have them unless you add them to your setup."));
    NotebookSetupStore* setup = &store;
    for (const QString& name : only) {
        QAction* add = packages->addAction(Labels::menuText(QStringLiteral("Add ") + name + QStringLiteral(" to My Setup")));
        // The object name is the plain package name, while the title goes through menuText().
        add->setObjectName(name);
        // The setup store is the context here for the same reason: it is what the lambda uses.
        // Exceptions are caught inside because Qt doesn't support throwing out of a slot through
        // its signal delivery.
        QObject::connect(add, &QAction::triggered, setup, [setup, name] {
            // A name the setup's rules refuse stays where it is.
            try {
                setup->addPackage(name);
            } catch (const std::exception&) {
            }
        });
    }
}

void NotebookWorkFolderMenuItem::addTo(QMenu& menu, const QString& notebookId, SandcellService* service)
{
    SandcellService& target = service ? *service : SandcellService::shared();
    const auto folder = target.workFolders().constFind(notebookId);
    if (folder == target.workFolders().constEnd())
        return;
    QAction* reveal = menuEntry(menu, QStringLiteral("sandcell-reveal-work-folder"), QStringLiteral("folder"),
                                PlatformWords::local(QStringLiteral("Reveal Work Folder in Finder")),
                                QStringLiteral("Files here are in /work for this notebook's code. Drop files on the "
                                               "notebook to copy them in."));
    // The path is copied into the lambda, so a later change to the service's folders can't leave
    // it dangling. Nothing of the service is used on triggering, so the menu itself serves as
    // context.
    QObject::connect(reveal, &QAction::triggered, &menu, [path = *folder] { FileViewer::revealItems({path}); });
}

} // namespace keldra
