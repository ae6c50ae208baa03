#include "ui/MacWorkspaceSubmenu.h"

#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/TrailingCheckAction.h"
#include "ui/WorkspaceColor.h"

#include <set>

#include <QMenu>

namespace keldra {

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
    // The symbol and the dots take the same room, so every title starts at one edge.
    const auto add = [&](const QString& title, bool current, TrailingCheckAction::Lead lead,
                         std::optional<QString> id) {
        auto* entry = new TrailingCheckAction(title, current, std::move(lead), submenu);
        submenu->addAction(entry);
        QObject::connect(entry, &QAction::triggered, submenu, [select = onSelect, id = std::move(id)] {
            if (select)
                select(id);
        });
    };
    add(QObject::tr("No Workspace"), false, {.symbol = QStringLiteral("circle.dashed"), .side = 12, .gap = 6}, std::nullopt);
    const std::vector<WorkspaceItem> offered = menuWorkspaces();
    if (offered.empty())
        return submenu;
    submenu->addSeparator();
    for (const WorkspaceItem& workspace : offered)
        add(workspace.name, currentWorkspaceId == workspace.id, {.colour = workspaceColor(workspace.color), .side = 12, .gap = 6},
            workspace.id);
    return submenu;
}

} // namespace keldra
