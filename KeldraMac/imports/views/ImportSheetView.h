#pragma once

#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QListWidget;

namespace keldra {

class ImportCoordinator;
class ImportItemPane;
struct ImportItem;

// The content of the import sheet: the imports the coordinator presents, a list of them when
// there are two or more, and the selected one's pane. Its actions close it through the coordinator.
class ImportSheetView : public QWidget {
    Q_OBJECT

public:
    // A row's accessibility identifier, "import-batch-row", as other lists give their rows'; and the
    // import id the selection takes.
    static constexpr int IdentifierRole = Qt::UserRole;
    static constexpr int ImportIdRole = Qt::UserRole + 1;

    ImportSheetView(ImportCoordinator& coordinator, std::vector<WorkspaceItem> workspaces, QWidget* parent = nullptr);

    ImportCoordinator& coordinator() const { return coordinator_; }
    const std::vector<WorkspaceItem>& workspaces() const { return workspaces_; }
    QListWidget* list() const { return list_; }
    ImportItemPane* pane() const { return pane_; }

    // 660 by 580 for one import, 880 wide for more.
    QSize sheetSize() const;

signals:
    void sizeChanged();

private:
    void refreshList();
    void refreshPane();

    // The program's; it outlives the sheet.
    ImportCoordinator& coordinator_;
    std::vector<WorkspaceItem> workspaces_;
    QWidget* listColumn_;
    QListWidget* list_;
    QHBoxLayout* layout_;
    QWidget* paneHost_;
    ImportItemPane* pane_ = nullptr;
    QWidget* spinner_ = nullptr;
};

// The 16-point mark of an import's stage and draft state: a symbol name, or empty for a spinner.
QString importStatusSymbol(const ImportItem& item);

} // namespace keldra
