#pragma once

#include "api/models/WorkspaceItem.h"
#include "ui/Binding.h"

#include <QToolButton>

#include <optional>
#include <vector>

class QMenu;

namespace keldra {

// A compact dropdown that picks the workspace to filter by: its face names the chosen workspace
// with its colour dot (at most maxLabelWidth wide) or reads "All Spaces"; its menu offers "All
// Spaces" and every workspace with its dot, the current choice checked at the row's end.
class MacWorkspaceDropdown : public QToolButton {
    Q_OBJECT

public:
    MacWorkspaceDropdown(std::vector<WorkspaceItem> workspaces, Binding<std::optional<QString>> selectedWorkspaceId,
                         qreal maxLabelWidth, QWidget* parent = nullptr);

    // Re-reads the binding after the owner changed it.
    void refresh();
    // The workspace of the chosen id; none for all, or when no workspace has the id.
    const WorkspaceItem* selectedWorkspace() const;
    // The name the face shows, before eliding.
    QString labelText() const;
    // Fills the menu with the choices as they stand now.
    void buildMenu(QMenu& menu);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<WorkspaceItem> workspaces_;
    Binding<std::optional<QString>> selectedWorkspaceId_;
    qreal maxLabelWidth_;
    QColor ink_;
};

} // namespace keldra
