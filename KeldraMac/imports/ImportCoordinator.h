#pragma once

#include "imports/ImportItem.h"
#include "imports/ImportStager.h"
#include "imports/ImportUploadRecordStore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppStorageRoots;
class LocalWork;

// The kinds of file the import menu offers, in menu order.
enum class ImportMenuChoice { audio, notes, transcript, document, notebook };

// Imports of files into the account. For now it keeps the bound account and the connections the
// application model gives it; choosing files and opening an import are asked of the views through
// signals. Main thread only.
class ImportCoordinator : public QObject {
    Q_OBJECT

public:
    ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent = nullptr);

    // The backend client uploads go through; none until the program has started.
    std::function<std::shared_ptr<APIClient>()> api;
    std::function<void()> ensureMainWindow;
    std::function<void(QString memoryId, QString title)> openMemory;
    std::function<void()> requestNotificationPermission;
    // The open panel for files of a kind (any without one): the chosen files, none when cancelled.
    // The main window sets it.
    std::function<QList<QUrl>(std::optional<ImportMenuChoice> kind)> openPanel;

    // The bound account's folder key (24 hex digits), none while unbound.
    const std::optional<QString>& accountKey() const { return accountKey_; }
    // Binds the signed-in account: reads its interrupted uploads, deletes staging folders no upload
    // record names and reloads the import list. Binding the bound account again does nothing.
    void setAccount(QString accountKey);
    // Forgets the account; its files stay on disk for its next binding.
    void deactivate();
    // The account's import folder: its upload records and one staging folder per import.
    const std::optional<QString>& importRoot() const { return importRoot_; }

    void choose(ImportMenuChoice choice);
    // Runs the open panel; nothing is chosen without one.
    QList<QUrl> chooseFiles(std::optional<ImportMenuChoice> kind) const;
    // One import per local file, each under a new id and titled by the file's name without its
    // extension. Nothing without an account. Staging and upload are not built yet: the imports are
    // only listed.
    void importFiles(const QList<QUrl>& files, std::optional<ImportMenuChoice> kind);
    const std::vector<ImportItem>& items() const { return items_; }
    // Reloads the first page of the backend's imports and merges it; a failed reload changes nothing.
    QCoro::Task<void> refresh();
    // Backend imports no local item carries, in the list's order.
    const std::vector<ImportDraft>& serverDrafts() const { return serverDrafts_; }
    // Uploads an earlier run began and did not finish.
    const std::vector<ImportUploadRecord>& interruptedUploads() const { return interruptedUploads_; }
    // The first local item with the id.
    std::optional<ImportItem> item(const QString& id) const;
    // Merges the backend's word on one import: its item, made when there is none, moves to the
    // server stage with the draft (title and workspace stay the item's), and it leaves the server
    // drafts.
    void apply(const ImportDraft& draft);
    // The local items' drafts in item order, then the server drafts.
    std::vector<ImportDraft> activityEntries() const;
    // Uploading items, entries uploading or preparing, and interrupted uploads.
    int inProgressCount() const;
    int readyCount() const;
    static QString openPanelMessage(ImportKind kind);
    void openImport(QString importId);

    // The imports the import sheet shows; the main window presents the sheet while there are any.
    const QStringList& presentedIds() const { return presentedIds_; }
    void setPresentedIds(QStringList ids);
    // The import the sheet has selected.
    const std::optional<QString>& selectedId() const { return selectedId_; }
    void setSelectedId(std::optional<QString> id);
    // A message for the user about imports; the main window shows it as an alert until dismissed.
    const std::optional<QString>& notice() const { return notice_; }
    void setNotice(std::optional<QString> notice);
    // The import sheet has closed: nothing is presented or selected any more.
    void sheetDidClose();

signals:
    void accountKeyChanged();
    void chooseRequested(keldra::ImportMenuChoice choice);
    void openImportRequested(const QString& importId);
    void presentedIdsChanged();
    void selectedIdChanged();
    void noticeChanged();
    void itemsChanged();
    void serverDraftsChanged();
    void interruptedUploadsChanged();

private:
    const AppStorageRoots& storage_;
    LocalWork& localWork_;
    std::optional<QString> accountKey_;
    QStringList presentedIds_;
    std::optional<QString> selectedId_;
    std::optional<QString> notice_;
    std::vector<ImportItem> items_;
    std::vector<ImportDraft> serverDrafts_;
    std::vector<ImportUploadRecord> interruptedUploads_;
    std::optional<QString> importRoot_;

    void applyPage(const ImportDraftPage& page);
};

} // namespace keldra
