#pragma once

#include "api/models/AssetDetailResponse.h"
#include "api/models/AssetDraftOutcome.h"
#include "documents/DocumentTitleRowState.h"
#include "ui/EditableTitlePopover.h"
#include "work/WorkActions.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class AppState;
class AssetKindBadge;
class DocumentTabState;
class MacWorkBreadcrumb;
class NotebookChrome;
class NotebookTitleButtons;
class ButtonSpinner;
class ProgressSpinner;
class SandcellStatus;
struct DraftNoticeOverrides;

// The head of a document: the work breadcrumb, the kind badge, the title the user renames in
// place with a line of facts, and the action strip (Gmail state and button of an email draft,
// Edit / View preview, the chat switch, the favourite mark and the document's menu). Where the
// strip does not fit it shows its buttons as icons. It keeps no document state of its own.
class DocumentTitleRow : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        AssetDetailResponse asset;
        // The tab is editing, and the document can be edited.
        bool editing = false;
        bool editable = false;
        // A notebook of cells: the fact line tells what its Python does.
        bool notebook = false;
        bool chatOpen = false;
        document_title_row::SaveState saveState = document_title_row::SaveState::none;
        bool gmailSaving = false;
        // What Gmail would be given: the edited text while editing, else the content.
        QString text;
        std::optional<AssetDraftOutcome> effectiveOutcome;
    };

    struct Actions {
        std::function<void()> toggleEditing;
        std::function<void()> toggleChat;
        std::function<void()> openInGmail;
        EditableTitlePopover::Save rename;
        // Fills the document's menu each time it opens.
        std::function<void(QMenu&)> fillMenu;
        // The services of the breadcrumb's work menus; none while they are missing.
        std::function<std::optional<WorkActions>()> workActions;
    };

    // Without an app state there is no breadcrumb and no Gmail sync state.
    DocumentTitleRow(AppState* appState, QString assetId, QString tabId, Actions actions, QWidget* parent = nullptr);

    // A design reader at hand keeps a packet-backed design out of the editor.
    static Fields fieldsOf(DocumentTabState& state, const DraftNoticeOverrides& overrides, bool chatOpen, bool renaming,
                           bool gmailSaving, bool blockPreviewAllTypes, bool hasDesignReader);

    const Fields& fields() const { return fields_; }
    void setFields(Fields fields);
    // The edited text alone, as it changes with each keystroke.
    void setMailText(QString text);
    // The notebook's chrome, which the screen keeps: its buttons show in the strip while reading a
    // notebook, and its Python's line once it reports cells to run.
    void setNotebookChrome(NotebookChrome* chrome);
    SandcellStatus* notebookStatus() const { return notebookStatus_; }
    const document_title_row::GmailCatchUp& gmailCatchUp() const { return catchUp_; }
    void setGmailCatchUp(document_title_row::GmailCatchUp catchUp);
    bool isCompact() const { return compact_; }
    EditableTitlePopover& title() const { return *title_; }
    QMenu& menu() const { return *menu_; }
    MacWorkBreadcrumb* breadcrumb() const { return breadcrumb_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFactLine();
    QWidget* buildActionStrip();
    void render();
    void renderFacts();
    void renderNotebookStatus();
    void renderStrip();
    void renderGmail();
    void renderBreadcrumb();
    void watchWorkList();
    void fitStrip();
    void applyCompact(bool compact);

    QPointer<AppState> appState_;
    QString assetId_;
    QString tabId_;
    Actions actions_;
    Fields fields_;
    document_title_row::GmailCatchUp catchUp_;
    bool compact_ = false;
    int fullStripWidth_ = 0;
    QMetaObject::Connection workListConnection_;

    QVBoxLayout* column_ = nullptr;
    MacWorkBreadcrumb* breadcrumb_ = nullptr;
    AssetKindBadge* badge_ = nullptr;
    EditableTitlePopover* title_ = nullptr;
    QLabel* kindChip_ = nullptr;
    QLabel* date_ = nullptr;
    QHBoxLayout* facts_ = nullptr;
    SandcellStatus* notebookStatus_ = nullptr;
    QPointer<NotebookChrome> notebookChrome_;
    NotebookTitleButtons* notebookButtons_ = nullptr;
    QWidget* saving_ = nullptr;
    QLabel* notSaved_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* gmailSync_ = nullptr;
    QLabel* gmailSyncSymbol_ = nullptr;
    QLabel* gmailSyncLabel_ = nullptr;
    QPushButton* gmailButton_ = nullptr;
    ButtonSpinner* gmailSpinner_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QWidget* stripDivider_ = nullptr;
    QPushButton* chatButton_ = nullptr;
    QLabel* favorite_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace keldra
