#pragma once

#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <vector>

namespace keldra {

class ImportCoordinator;

// The content of the import sheet: the imports the coordinator presents. The sheet's host closes
// the sheet on closeRequested().
class ImportSheetView : public QWidget {
    Q_OBJECT

public:
    ImportSheetView(ImportCoordinator& coordinator, std::vector<WorkspaceItem> workspaces, QWidget* parent = nullptr);

    ImportCoordinator& coordinator() const { return coordinator_; }
    const std::vector<WorkspaceItem>& workspaces() const { return workspaces_; }

signals:
    void closeRequested();

private:
    // The program's; it outlives the sheet.
    ImportCoordinator& coordinator_;
    std::vector<WorkspaceItem> workspaces_;
};

} // namespace keldra
