#include "ui/MacWorkspaceSubmenu.h"

#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QMenu>

namespace keldra {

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
    if (workspaces.empty())
        return submenu;
    submenu->addSeparator();
    for (const WorkspaceItem& workspace : workspaces) {
        QString title = workspace.name;
        QAction* entry = submenu->addAction(title.replace(u'&', QLatin1String("&&")));
        entry->setCheckable(currentWorkspaceId.has_value());
        entry->setChecked(currentWorkspaceId == workspace.id);
        QObject::connect(entry, &QAction::triggered, submenu, [select = onSelect, id = workspace.id] {
            if (select)
                select(id);
        });
    }
    return submenu;
}

} // namespace keldra
