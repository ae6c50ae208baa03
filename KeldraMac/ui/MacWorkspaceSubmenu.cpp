#include "ui/MacWorkspaceSubmenu.h"

#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/WorkspaceColor.h"

#include <set>

#include <QMenu>

namespace keldra {

namespace {

// Ends the current workspace's entry, where menus put a shortcut, so the dot keeps the front.
const QString currentTick = QStringLiteral("\t\u2713");

} // namespace

// A name that is blank or just the id counts as unnamed; of equal names (letter case and
// surrounding spaces aside) the first is offered.
std::vector<WorkspaceItem> MacWorkspaceSubmenu::menuWorkspaces() const
{
    std::vector<WorkspaceItem> kept;
    std::set<QString> seen;
    for (const WorkspaceItem& workspace : workspaces) {
        const QString name = workspace.name.trimmed();
        if (name.isEmpty() || name == workspace.id || !seen.insert(name.toLower()).second)
            continue;
        kept.push_back(workspace);
    }
    return kept;
}

QMenu* MacWorkspaceSubmenu::addTo(QMenu& menu) const
{
    QMenu* submenu = menu.addMenu(Symbols::icon(QStringLiteral("square.grid.2x2"), 14, Palette::label()),
        QObject::tr("Set Workspace"));
    submenu->menuAction()->setIconVisibleInMenu(true);
    QAction* none = MacMenuItemLabel{QObject::tr("No Workspace"), QStringLiteral("circle.dashed")}.addTo(*submenu);
    QObject::connect(none, &QAction::triggered, submenu, [select = onSelect] {
        if (select)
            select(std::nullopt);
    });
    const std::vector<WorkspaceItem> offered = menuWorkspaces();
    if (offered.empty())
        return submenu;
    submenu->addSeparator();
    for (const WorkspaceItem& workspace : offered) {
        QString title = workspace.name;
        const QString tick = currentWorkspaceId == workspace.id ? currentTick : QString();
        QAction* entry = submenu->addAction(workspaceDotImage(workspaceColor(workspace.color)),
                                            title.replace(u'&', QLatin1String("&&")) + tick);
        entry->setIconVisibleInMenu(true);
        QObject::connect(entry, &QAction::triggered, submenu, [select = onSelect, id = workspace.id] {
            if (select)
                select(id);
        });
    }
    return submenu;
}

} // namespace keldra
