#pragma once

#include "api/models/WorkspaceItem.h"
#include "imports/ImportItem.h"

#include <QWidget>

#include <vector>

class QBoxLayout;

namespace keldra {

class ImportCoordinator;

// A staged file before its upload: what was read from it, the backend's refusal, and its title,
// workspace and kind, each edit stored on the coordinator's item at once.
class ImportPreviewForm : public QWidget {
    Q_OBJECT

public:
    ImportPreviewForm(ImportCoordinator& coordinator, const ImportItem& item, const std::vector<WorkspaceItem>& workspaces,
                      QWidget* parent = nullptr);

private:
    void addRefusal(QBoxLayout& layout);
    void addPreview(QBoxLayout& layout);

    ImportCoordinator& coordinator_;
    ImportItem item_;
};

} // namespace keldra
