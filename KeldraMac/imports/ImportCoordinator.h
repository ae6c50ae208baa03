#pragma once

#include "api/models/ImportDraft.h"
#include "auth/LocalWork.h"
#include "imports/ImportItem.h"
#include "imports/ImportMenuChoice.h"
#include "imports/ImportStager.h"
#include "imports/ImportUploadRecordStore.h"
#include "platform/MediaPlayer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

class APIClient;
class ImportReviewTurn;
struct AppStorageRoots;

// Every import of the signed-in account: files chosen here from staging to upload, the backend's
// drafts, uploads an earlier run left unfinished, the import sheet's presentation and the one
// notice. Main thread only; its tasks end without effect once it is gone.
class ImportCoordinator : public QObject {
    Q_OBJECT

public:
    using Chooser = std::function<QList<QUrl>(std::optional<ImportKind> kind)>;
    using OnPublished = std::function<void(QString memoryId, QString title)>;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds duration, std::stop_token stop)>;

    ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent = nullptr);
    // Ends the leases its uploads hold, so that account switching is not refused for ever.
    ~ImportCoordinator() override;

    // The backend client every request goes through; none until the program has started.
    std::function<std::shared_ptr<APIClient>()> api;
    std::function<void()> ensureMainWindow;
    OnPublished openMemory;
    std::function<void()> requestNotificationPermission;
    // The platform's open panel for these name globs, with the message; the chosen files, none when
    // cancelled. The views install it.
    std::function<QList<QUrl>(QStringList globs, QString message)> presentOpenPanel;
    // The chooser of the File menu's kinds; defaultChoose until replaced.
    void setChoose(Chooser choose) { choose_ = std::move(choose); }
    // Runs the chooser; nothing is chosen without one.
    QList<QUrl> chooseFiles(std::optional<ImportKind> kind) const { return choose_ ? choose_(kind) : QList<QUrl>{}; }
    std::function<QList<QUrl>()> chooseDocumentFiles;
    // The players of the import screens' recordings; none plays without one. The main window sets it.
    MediaPlayerFactory makeAudioPlayer;
    // The launcher in its import mode, from the activity popover's "Import…".
    std::function<void()> presentImportLauncher;
    // The notebook import, which is the notebooks' own; the application installs it.
    std::function<void()> chooseNotebook;
    // The waits of polling and of the second completion; the boot clock's unless a test sets one.
    Sleep sleep;

    // The bound account's folder key (24 hex digits), none while unbound.
    const std::optional<QString>& accountKey() const { return accountKey_; }
    // Binds the signed-in account: reads its interrupted uploads, deletes staging folders no upload
    // record names and reloads the import list. Binding the bound account again does nothing.
    void setAccount(QString accountKey);
    // Cancels every task and the polling and ends the leases; the account's files stay on disk.
    void deactivate();
    // The account's import folder: its upload records and one staging folder per import.
    const std::optional<QString>& importRoot() const { return importRoot_; }

    void choose(ImportMenuChoice choice);
    QList<QUrl> defaultChoose(std::optional<ImportKind> kind) const;
    QList<QUrl> defaultChooseDocumentFiles() const;
    // One staged import per local file, presented in the sheet with the first selected. Nothing
    // without an account. `onPublished` replaces opening the memory once the import is published.
    void importFiles(const QList<QUrl>& files, std::optional<ImportKind> kind, OnPublished onPublished = {});
    const std::vector<ImportItem>& items() const { return items_; }
    // Reloads the first page of the backend's imports and merges it; a failed reload changes nothing.
    QCoro::Task<void> refresh();
    // Starts the polling while anything is uploading or preparing; at most one loop runs.
    void pollIfNeeded();
    bool isPolling() const { return pollStop_ != nullptr; }
    // Backend imports no local item carries, in the list's order.
    const std::vector<ImportDraft>& serverDrafts() const { return serverDrafts_; }
    // Uploads an earlier run began and did not finish.
    const std::vector<ImportUploadRecord>& interruptedUploads() const { return interruptedUploads_; }
    // The first local item with the id.
    std::optional<ImportItem> item(const QString& id) const;
    // The local item's draft, else the server draft with the id.
    std::optional<ImportDraft> draft(const QString& id) const;
    const std::map<QString, ImportDraftDetail>& details() const { return details_; }
    // Merges the backend's word on one import: its item, made when there is none, moves to the
    // server stage with the draft (title and workspace stay the item's), and it leaves the server
    // drafts.
    void apply(ImportDraft draft);
    // The local items' drafts in item order, then the server drafts.
    std::vector<ImportDraft> activityEntries() const;
    // Uploading items, entries uploading or preparing, and interrupted uploads.
    int inProgressCount() const;
    int readyCount() const;
    bool activityOpen() const { return activityOpen_; }
    // The activity popover opened: reload the list.
    void showActivity();
    void setActivityOpen(bool open);
    static QString openPanelMessage(ImportKind kind);

    // Preview edits of a local item.
    void setTitle(QString title, QString id);
    void setWorkspace(std::optional<QString> workspaceId, QString id);
    void setKind(ImportKind kind, QString id);
    void startUpload(QString id);
    void resumeUpload(QString id);
    void discardUpload(QString id);

    // Review of a draft the backend holds.
    QCoro::Task<void> loadDetail(QString id);
    void openImport(QString importId);
    void openDraft(QString id);
    void openPublished(QString id);
    // One change per call; none leaves a field as it is. The workspace may be set to none. Sent
    // once the import's earlier saves and publish are answered, with the revision they left.
    QCoro::Task<void> saveDraft(QString id, std::optional<QString> title,
                                std::optional<std::optional<QString>> workspaceId, std::optional<ImportKind> kind);
    // Waits as a save does, and is saving only once it starts. A title typed and not yet saved is
    // then saved first, and the publish carries the revision that save made.
    QCoro::Task<void> publish(QString id, std::optional<QString> typedTitle = std::nullopt);
    void discard(QString id);
    void retry(QString id);
    void continueInBackground(QString id);
    // Forgets a local import the backend does not know yet, with its staged copy.
    void remove(QString id);
    const std::optional<QString>& savingId() const { return savingId_; }
    const std::map<QString, QString>& saveErrors() const { return saveErrors_; }

    // The imports the import sheet shows; the main window presents the sheet while there are any.
    const QStringList& presentedIds() const { return presentedIds_; }
    // Adds the ids not yet presented and selects `select`, else keeps or makes a selection.
    void present(const QStringList& ids, std::optional<QString> select);
    void setPresentedIds(QStringList ids);
    // The import the sheet has selected.
    const std::optional<QString>& selectedId() const { return selectedId_; }
    void setSelectedId(std::optional<QString> id);
    // A message for the user about imports; the main window shows it as an alert until dismissed.
    const std::optional<QString>& notice() const { return notice_; }
    void setNotice(std::optional<QString> notice);
    // Local imports the sheet showed go with their staged copies; uploads and drafts stay.
    void sheetDidClose();

signals:
    void accountKeyChanged();
    void presentedIdsChanged();
    void selectedIdChanged();
    void noticeChanged();
    void itemsChanged();
    void serverDraftsChanged();
    void interruptedUploadsChanged();
    void detailsChanged();
    void activityOpenChanged();
    void savingChanged();

private:
    struct Task {
        std::shared_ptr<std::stop_source> stop;
    };

    const AppStorageRoots& storage_;
    LocalWork& localWork_;
    Chooser choose_;
    std::optional<QString> accountKey_;
    std::optional<QString> importRoot_;
    std::optional<ImportStager> stager_;
    std::optional<ImportUploadRecordStore> records_;
    QStringList presentedIds_;
    std::optional<QString> selectedId_;
    std::optional<QString> notice_;
    std::vector<ImportItem> items_;
    std::vector<ImportDraft> serverDrafts_;
    std::vector<ImportUploadRecord> interruptedUploads_;
    std::map<QString, ImportDraftDetail> details_;
    std::map<QString, QString> saveErrors_;
    std::map<QString, OnPublished> completions_;
    std::map<QString, Task> tasks_;
    std::map<QString, std::shared_ptr<LocalWork::Lease>> leases_;
    std::shared_ptr<std::stop_source> pollStop_;
    // Listings in the order they were asked for, and the latest applied: replies can come back out
    // of order, and an older listing must not undo a newer one.
    std::uint64_t listingsAsked_ = 0;
    std::uint64_t listingApplied_ = 0;
    std::optional<QString> pendingNotificationId_;
    std::optional<QString> savingId_;
    // The last save or publish asked of each import while one is unanswered; the next waits behind it.
    std::map<QString, std::shared_ptr<ImportReviewTurn>> reviewTurns_;
    // Imports whose publish waits for its turn: a second press while it waits sends nothing.
    QStringList publishesWaiting_;
    bool activityOpen_ = false;

    void applyPage(const ImportDraftPage& page);
    ImportItem* firstItem(const QString& id);
    void changeItem(const QString& id, const std::function<void(ImportItem&)>& change);
    void removeItems(const QString& id);
    void dropLocal(const QString& id);
    void unpresent(const QString& id);
    std::shared_ptr<std::stop_source> startTask(const QString& id);
    // Stops the id's task and forgets it; stopTask leaves its entry.
    void cancelTask(const QString& id);
    void stopTask(const QString& id);
    void endLease(const QString& id);
    void stageFile(QString path, QString id, std::optional<ImportKind> kind);
    QCoro::Task<void> runStaging(QString path, QString id, std::optional<ImportKind> kind, std::stop_token stop);
    void beginUpload(const ImportUploadRecord& record);
    QCoro::Task<void> runUpload(std::shared_ptr<APIClient> client, ImportUploadRecord record, QString file,
                                std::stop_token stop);
    void failUpload(const ImportUploadRecordStore& store, const ImportUploadRecord& record,
                    const std::exception_ptr& error);
    void finishUpload(const QString& id);
    QCoro::Task<void> runPolling(std::shared_ptr<std::stop_source> stop);
    QCoro::Task<void> openById(QString id);
    class HeldTurn;
    // Sends one edit with the draft's revision as it is now and merges the answer; whether the
    // backend saved it. A failure is kept in saveErrors.
    QCoro::Task<bool> sendUpdate(std::shared_ptr<APIClient> client, QString id, std::optional<QString> title,
                                 std::optional<std::optional<QString>> workspaceId, std::optional<ImportKind> kind);
    // The draft's detail from the backend, or why not; none without a client.
    struct DetailAnswer {
        std::optional<ImportDraftDetail> detail;
        std::exception_ptr failure;
    };
    QCoro::Task<std::optional<DetailAnswer>> fetchDetail(QString id);
    bool anythingInProgress() const;
};

// The sentence for an upload step that failed without the backend's own word.
QString uploadFailureMessage(const std::exception_ptr& error);
// A failure's own sentence for the user; never the text of a library's exception, which may quote
// the bytes it read.
QString importErrorSentence(const std::exception_ptr& error);

} // namespace keldra
