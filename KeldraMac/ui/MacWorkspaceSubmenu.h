#pragma once

#include "api/models/WorkspaceItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace keldra {

// A "Set Workspace" submenu: "No Workspace" first, then, when there are any, a divider and one
// entry per named workspace, with its colour dot. A choice calls onSelect with the workspace's id, or with none for "No
// Workspace"; the current workspace is ticked. It changes nothing itself.
struct MacWorkspaceSubmenu {
    std::vector<WorkspaceItem> workspaces;
    std::optional<QString> currentWorkspaceId;
    std::function<void(std::optional<QString>)> onSelect;

    // The workspaces offered, in their order.
    std::vector<WorkspaceItem> menuWorkspaces() const;
    // Adds the submenu to the menu and returns it.
    QMenu* addTo(QMenu& menu) const;
};

} // namespace keldra
