#pragma once

#include "api/models/ImportDraft.h"
#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <vector>

class QBoxLayout;

namespace keldra {

class ImportCoordinator;
class ImportMetadataFields;

// A draft the backend holds, by its state: the work in progress, the prepared content to review
// with its editable fields, why it failed, or that it was saved or discarded.
class ImportDraftPane : public QWidget {
    Q_OBJECT

public:
    ImportDraftPane(ImportCoordinator& coordinator, const ImportDraft& draft, const std::vector<WorkspaceItem>& workspaces,
                    QWidget* parent = nullptr);
    // The review page leaving saves a title typed without Return.
    ~ImportDraftPane() override;

    // The title as typed on the review page, none elsewhere.
    std::optional<QString> typedTitle() const;
    // Leaves the typed title unsaved: the draft's own title replaces it.
    void forgetTypedTitle() { commitOnClose_ = false; }

private:
    void addWaiting(QBoxLayout& layout);
    void addReview(QBoxLayout& layout, const std::vector<WorkspaceItem>& workspaces);
    void addRecording(QBoxLayout& layout);
    void addContent(QBoxLayout& layout);
    void addFailed(QBoxLayout& layout);
    void commitTitle();
    void save(std::optional<QString> title, std::optional<std::optional<QString>> workspace, std::optional<ImportKind> kind);

    ImportCoordinator& coordinator_;
    ImportDraft draft_;
    ImportMetadataFields* fields_ = nullptr;
    bool commitOnClose_ = true;
};

} // namespace keldra
