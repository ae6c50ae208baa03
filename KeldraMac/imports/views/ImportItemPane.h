#pragma once

#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class ImportCoordinator;
class ImportDraftPane;
struct ImportItem;

// The selected import of the sheet: its stage's content above a footer of the actions that fit,
// each one coordinator operation. Redrawn from the coordinator; the content is rebuilt only when
// what it shows changes, so fields being edited keep their focus.
class ImportItemPane : public QWidget {
    Q_OBJECT

public:
    ImportItemPane(ImportCoordinator& coordinator, QString id, std::vector<WorkspaceItem> workspaces,
                   QWidget* parent = nullptr);

    ~ImportItemPane() override;

    const QString& id() const { return id_; }

private:
    struct Shown;

    Shown shown(const ImportItem& item) const;
    void refresh();
    void rebuildContent(const ImportItem& item);
    void rebuildFooter(const ImportItem& item);
    QWidget* saveError(const QString& text);
    QPushButton* addAction(const QString& title, const QString& objectName, std::function<void()> action);
    void saveToMemories();

    ImportCoordinator& coordinator_;
    QString id_;
    std::vector<WorkspaceItem> workspaces_;
    QVBoxLayout* layout_;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* content_ = nullptr;
    ImportDraftPane* draftPane_ = nullptr;
    QWidget* footer_ = nullptr;
    QHBoxLayout* footerLayout_ = nullptr;
    std::unique_ptr<Shown> shown_;
    QString footerKey_;
};

} // namespace keldra
