/*
 * Fills the notebook's part of a document menu from what the chrome reports at that moment. The
 * entries act later, when they are triggered, so each goes back to the chrome through a guarded
 * pointer instead of relying on what was seen while building. The work folder and sandbox entries
 * come from their own classes, which get the same notebook id and service.
 */
#include "notebooks/views/NotebookMenuItems.h"

#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/SandcellMenuItems.h"
#include "platform/Pasteboard.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace keldra {

namespace {

QAction* notebookMenuEntry(QMenu& menu, const QString& text, const QString& symbol, const QString& objectName,
                           std::function<void()> action)
{
    QAction* entry = menu.addAction(Symbols::icon(symbol, 14, Palette::primaryText()), Labels::menuText(text));
    entry->setObjectName(objectName);
    // With the menu as the connection's context, the action is disconnected when the menu is
    // destroyed.
    QObject::connect(entry, &QAction::triggered, &menu, std::move(action));
    return entry;
}

} // namespace

void NotebookMenuItems::addTo(QMenu& menu, NotebookChrome& chrome, const QString& notebookId, Pasteboard* pasteboard,
                              SandcellService* service)
{
    // Becomes null when the chrome is destroyed, so an entry chosen after that does nothing.
    const QPointer<NotebookChrome> held(&chrome);
    if (chrome.hasRunnableCells() && chrome.editor())
        notebookMenuEntry(menu, QObject::tr("Restart and Run All"), QStringLiteral("arrow.clockwise"),
                          QStringLiteral("notebook-restart-run-all"), [held] {
                              // The editor is looked up again because it may have gone since the
                              // menu was filled.
                              if (held && held->editor())
                                  held->editor()->runEverything(true);
                          });
    notebookMenuEntry(menu, QObject::tr("Copy as Markdown"), QStringLiteral("doc.on.doc"),
                      QStringLiteral("notebook-copy-markdown"), [held, pasteboard] {
                          // The Markdown is read on triggering, so the copy has the text as it
                          // stands then. A pasteboard passed in is held as a plain pointer and
                          // must outlive the entries.
                          if (held)
                              (pasteboard ? *pasteboard : Pasteboard::general()).setContents({held->markdown(), std::nullopt});
                      });
    notebookMenuEntry(menu, QObject::tr("Export .ipynb\u2026"), QStringLiteral("square.and.arrow.up"),
                      QStringLiteral("notebook-export"), [held] {
                          if (held)
                              held->exportNotebook();
                      });
    NotebookWorkFolderMenuItem::addTo(menu, notebookId, service);
    if (chrome.hasRunnableCells())
        SandcellMenuItems::addTo(menu, notebookId, service);
    menu.addSeparator();
}

} // namespace keldra
