#pragma once

#include "api/models/ImportDraft.h"
#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <optional>
#include <vector>

#include <QUrl>

class QBoxLayout;
class QFrame;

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

    // A newer version of the same draft, shown in place: within the review page a typed title stays
    // unless the draft's own title changed, and the recording, scroll position and focus stay.
    void redraw(const ImportDraft& draft);
    // The title as typed on the review page, none elsewhere.
    std::optional<QString> typedTitle() const;
    // Leaves the typed title unsaved: the draft's own title replaces it.
    void forgetTypedTitle() { commitOnClose_ = false; }

private:
    void build();
    void addWaiting(QBoxLayout& layout);
    void addReview(QBoxLayout& layout);
    void addRecording(QBoxLayout& layout);
    void showRecording(QFrame& card, const QUrl& address);
    QWidget* reviewHeader(QWidget* parent) const;
    std::optional<ImportDraftDetail> shownDetail() const;
    QWidget* contentCard(QWidget* parent);
    void redrawReview(const ImportDraft& before);
    void addFailed(QBoxLayout& layout);
    void commitTitle();
    void save(std::optional<QString> title, std::optional<std::optional<QString>> workspace, std::optional<ImportKind> kind);

    ImportCoordinator& coordinator_;
    ImportDraft draft_;
    std::vector<WorkspaceItem> workspaces_;
    QBoxLayout* layout_;
    // What the draft's state shows; a new state replaces it.
    QWidget* body_ = nullptr;
    // The review page's parts that a new version of the draft replaces or updates.
    QBoxLayout* reviewLayout_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* contentCard_ = nullptr;
    // The prepared content the card shows; another one replaces the card.
    std::optional<ImportDraftDetail> shownDetail_;
    ImportMetadataFields* fields_ = nullptr;
    // Asked once per pane: a new version of the draft plays on where it was.
    std::optional<QUrl> audioURL_;
    bool commitOnClose_ = true;
};

} // namespace keldra
