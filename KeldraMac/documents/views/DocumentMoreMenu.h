#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace keldra {

class AppState;
class DocumentDraftActions;
class DocumentRowFollower;
class DocumentTitleActions;
class GmailDraftSaver;
class MacRenameDialogModifier;
struct AssetDetailResponse;

// The document's menu: its entries for the document as it is when the menu opens, and the two
// dialogs it raises over the screen, the rename dialog and the move-to-trash confirmation.
class DocumentMoreMenu : public QObject {
    Q_OBJECT

public:
    // What the entries act through; the screen owns them all.
    struct Parts {
        QString assetId;
        QString tabId;
        AppState* appState = nullptr;
        DocumentRowFollower* follower = nullptr;
        DocumentDraftActions* drafts = nullptr;
        DocumentTitleActions* title = nullptr;
        GmailDraftSaver* gmailSaver = nullptr;
        // Starts an action bound to the screen.
        std::function<void(std::function<QCoro::Task<void>()>)> run;
        // Saves the draft to Gmail again, replacing nothing that was sent.
        std::function<void()> updateGmailDraft;
    };

    // The dialogs cover `screen`.
    DocumentMoreMenu(QWidget* screen, Parts parts);

    void fill(QMenu& menu);

    void startRename(const AssetDetailResponse& asset);
    bool isRenaming() const { return showRename_; }
    MacRenameDialogModifier& renameDialog() const { return *rename_; }
    void confirmTrash();
    void openOriginThread();
    void openOriginPlan(const QString& taskId);

private:
    void fillOrigin(QMenu& menu, const AssetDetailResponse& asset);
    void fillDraft(QMenu& menu, const AssetDetailResponse& asset);
    void fillDocument(QMenu& menu, const AssetDetailResponse& asset);

    QPointer<QWidget> screen_;
    Parts parts_;
    bool showRename_ = false;
    QString renameText_;
    // A child of the screen, as the dialog it presents.
    MacRenameDialogModifier* rename_ = nullptr;
};

} // namespace keldra
