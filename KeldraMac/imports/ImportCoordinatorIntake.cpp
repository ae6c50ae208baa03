// Intake and upload: files become staged imports, then drafts on the backend.
#include "imports/ImportCoordinator.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/ImportAPI.h"
#include "core/Detached.h"
#include "imports/ImportKinds.h"

#include <QFileInfo>

namespace keldra {

namespace {

using namespace std::chrono_literals;

// Thrown between upload steps once the task was cancelled: nothing after it may run.
struct UploadCancelled : std::exception {};

// The backend requests in the upload steps are given no stop token, so a stop takes effect at
// these checks, before the next step begins.
void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw UploadCancelled{};
}

CreateImportRequest createRequest(const ImportUploadRecord& record)
{
    CreateImportRequest request;
    request.id = record.id;
    request.kind = record.kind;
    request.filename = record.sourceName;
    request.byteCount = record.byteCount;
    request.sha256 = record.sha256;
    // An empty title is left out of the request instead of being sent as an empty string.
    if (!record.title.isEmpty())
        request.title = record.title;
    request.workspaceId = record.workspaceId;
    return request;
}

// The backend may not see a just-sent file yet: one more completion 2 s later.
QCoro::Task<ImportDraft> completeUpload(ImportAPI api, QString id, ImportCoordinator::Sleep sleep, std::stop_token stop)
{
    // After the await exactly one of the two is of use: the draft when the completion succeeded,
    // otherwise the failure, which decides whether a second attempt is made.
    std::optional<ImportDraft> draft;
    std::exception_ptr failure;
    auto completing = api.completeImport(id);
    auto first = keepingFailure(std::move(completing), draft, failure);
    co_await std::move(first);
    if (draft)
        co_return *draft;
    const std::optional<ImportRefusal> refusal = ImportRefusal::from(failure);
    // Only a refusal with this code earns the second attempt. A failure that is no refusal, or one
    // with another code, goes to the caller at once.
    if (!refusal || refusal->code != QLatin1String("upload_missing"))
        std::rethrow_exception(failure);
    auto pausing = sleep(2s, stop);
    co_await std::move(pausing);
    // A stop during the pause must not lead to another request.
    throwIfStopped(stop);
    // There is no third attempt: whatever this one throws becomes the failure of the whole upload.
    auto again = api.completeImport(id);
    co_return co_await std::move(again);
}

// Create, send, complete. Touches nothing of the coordinator, which may be gone at any await.
QCoro::Task<ImportDraft> uploadSteps(std::shared_ptr<APIClient> client, ImportUploadRecord record, QString file,
                                     ImportCoordinator::Sleep sleep, std::stop_token stop)
{
    // The client is held by value in this coroutine, so it outlives each request even when the
    // coordinator drops its own.
    const ImportAPI api(*client);
    CreateImportRequest request = createRequest(record);
    // Only recordings are asked for a date. When the file yields none, recordedAt stays unset and
    // the upload goes on.
    if (record.kind == ImportKind::audio) {
        auto dating = importRecordingDate(file);
        if (const std::optional<Timestamp> recorded = co_await std::move(dating))
            request.recordedAt = timestamp::formatInternetDateTime(*recorded);
    }
    throwIfStopped(stop);
    auto creating = api.createImport(std::move(request));
    const CreateImportResponse created = co_await std::move(creating);
    // A resumed upload creates again under the id it used before. When the backend's draft is no
    // longer waiting for the file, that draft is already the result and nothing is sent.
    if (created.draft.state != ImportDraftState::uploading)
        co_return created.draft;
    throwIfStopped(stop);
    ImportUploadAuthorization authorization;
    // The create reply may already carry the authorization for sending the file; a separate
    // request is made only when it doesn't.
    if (created.upload) {
        authorization = *created.upload;
    } else {
        auto asking = api.requestUploadURL(record.id);
        authorization = co_await std::move(asking);
    }
    throwIfStopped(stop);
    auto sending = api.uploadImportFile(file, std::move(authorization));
    co_await std::move(sending);
    throwIfStopped(stop);
    auto completing = completeUpload(api, record.id, std::move(sleep), stop);
    co_return co_await std::move(completing);
}

// Rethrows the error to learn its type: the stop thrown between steps counts as cancelled, and
// anything else is left to isCancellation. The pointer must not be null.
bool isCancelled(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UploadCancelled&) {
        return true;
    } catch (...) {
        return isCancellation(error);
    }
}

} // namespace

QString importErrorSentence(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return failure.userMessage();
    } catch (...) {
        return QStringLiteral("Something went wrong. Please try again.");
    }
}

QString uploadFailureMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        switch (failure.kind()) {
        case APIError::Kind::serverError:
            return failure.serverMessage().value_or(QStringLiteral("Something went wrong. Please try again."));
        case APIError::Kind::networkError:
            return QStringLiteral("Unable to connect. Check your internet connection and try again.");
        case APIError::Kind::decodingError:
            return QStringLiteral("Received an unexpected response. Please try again.");
        case APIError::Kind::unauthorized:
            return QStringLiteral("Session expired. Please sign in again.");
        case APIError::Kind::timeout:
            return QStringLiteral("The request timed out. Please try again.");
        }
    } catch (...) {
    }
    // Reached by errors that are not an APIError, whose own text is never shown.
    return QStringLiteral("The upload didn't finish. Check your connection and try again.");
}

void ImportCoordinator::importFiles(const QList<QUrl>& files, std::optional<ImportKind> kind, OnPublished onPublished)
{
    if (!accountKey_ || !stager_ || files.isEmpty())
        return;
    if (ensureMainWindow)
        ensureMainWindow();
    QStringList added;
    for (const QUrl& file : files) {
        // Other URLs are skipped without a notice. If none is local, nothing is added and the
        // sheet is not presented.
        if (!file.isLocalFile())
            continue;
        ImportItem item = ImportItem::chosen(QFileInfo(file.toLocalFile()).fileName());
        // Each file gets its own entry, so three files chosen together report their publishing
        // separately.
        if (onPublished)
            completions_[item.id] = onPublished;
        // The id is kept before the item is moved into the list. The item must be listed before
        // staging starts, because staging finds it by this id.
        added.append(item.id);
        items_.push_back(std::move(item));
        emit itemsChanged();
        stageFile(file.toLocalFile(), added.last(), kind);
    }
    if (!added.isEmpty())
        present(added, added.first());
}

void ImportCoordinator::stageFile(QString path, QString id, std::optional<ImportKind> kind)
{
    const std::stop_token stop = startTask(id)->get_token();
    detach(this, [=, this](Bound) { return runStaging(path, id, kind, stop); }, QStringLiteral("import staging"));
}

QCoro::Task<void> ImportCoordinator::runStaging(QString path, QString id, std::optional<ImportKind> kind,
                                                std::stop_token stop)
{
    const Bound bound(this);
    // Copied so that the steps after the await work in the folder this staging began with,
    // whatever has become of the member by then. The member must be set here, which importFiles
    // checks.
    const ImportStager stager = *stager_;
    std::optional<StagedImportFile> staged;
    std::exception_ptr failure;
    auto staging = keepingFailure(stager.stage(path, id, stop), staged, failure);
    co_await bound(std::move(staging));
    // The import was dropped meanwhile, its folder perhaps before the worker made it.
    if (stop.stop_requested()) {
        stager.remove(id);
        co_return;
    }
    tasks_.erase(id);
    if (failure) {
        // A failed item stays in the list and carries the reason in its stage.
        changeItem(id, [&](ImportItem& item) { item.stage = ImportItem::Stage::failed(importErrorSentence(failure)); });
        co_return;
    }
    std::optional<double> duration;
    // Measured only when audio is the file's sole possible kind; a file that may also be something
    // else gets no duration.
    if (staged->kinds == std::vector<ImportKind>{ImportKind::audio}) {
        auto measuring = importAudioDuration(staged->stagedPath);
        duration = co_await bound(std::move(measuring));
        if (stop.stop_requested())
            co_return;
    }
    // Taken from the chosen file, not the staged copy, and only the part after the last dot:
    // "talk.final.m4a" gives "m4a".
    const QString extension = QFileInfo(path).suffix();
    // The staged file, kind and duration arrive in the same change as the preview stage, so a
    // preview reached here always has its staged file.
    changeItem(id, [&](ImportItem& item) {
        item.staged = staged;
        item.kind = import_kinds::resolvedKind(extension, kind);
        item.audioDuration = duration;
        item.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::preview);
    });
}

void ImportCoordinator::setTitle(QString title, QString id)
{
    changeItem(id, [&](ImportItem& item) { item.title = title; });
}

void ImportCoordinator::setWorkspace(std::optional<QString> workspaceId, QString id)
{
    changeItem(id, [&](ImportItem& item) { item.workspaceId = workspaceId; });
}

void ImportCoordinator::setKind(ImportKind kind, QString id)
{
    changeItem(id, [&](ImportItem& item) {
        // Before staging is done, or for a kind the staged file doesn't allow, the item keeps the
        // kind it has.
        if (item.staged && std::find(item.staged->kinds.begin(), item.staged->kinds.end(), kind) != item.staged->kinds.end())
            item.kind = kind;
    });
}

void ImportCoordinator::startUpload(QString id)
{
    const std::optional<ImportItem> found = item(id);
    if (!found || !found->canUpload() || !found->staged || !found->kind || !stager_)
        return;
    ImportUploadRecord record;
    record.id = id;
    record.kind = *found->kind;
    record.sourceName = found->sourceName;
    // Stored relative to the stager's root: with root "/a/imports", "/a/imports/id1/x.pdf" becomes
    // "id1/x.pdf". The record store's stagedFile turns it back into a path for the upload.
    record.stagedPath = QString(found->staged->stagedPath).replace(stager_->root() + u'/', QString());
    record.byteCount = found->staged->byteCount;
    record.sha256 = found->staged->sha256;
    // A title of spaces alone becomes empty here, and createRequest then sends none. The item
    // keeps the title as typed.
    record.title = found->title.trimmed();
    record.workspaceId = found->workspaceId;
    // Written before the upload begins, so that a run ending midway leaves a record to resume
    // from.
    if (records_)
        records_->upsert(record);
    // Must come before beginUpload, which may set the stage to failed at once. A refusal from an
    // earlier attempt is cleared with it.
    changeItem(id, [](ImportItem& item) {
        item.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::uploading);
        item.refusal.reset();
    });
    beginUpload(record);
}

void ImportCoordinator::beginUpload(const ImportUploadRecord& record)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    // The record is not removed here, so it outlives this failure.
    if (!client || !records_) {
        changeItem(record.id, [](ImportItem& item) { item.stage = ImportItem::Stage::failed(QStringLiteral("Not signed in.")); });
        return;
    }
    // A lease left under this id by an earlier attempt is ended before a new one takes its place.
    // While admission is closed the upload starts without one.
    endLease(record.id);
    if (!localWork_.admissionClosed())
        leases_[record.id] = localWork_.begin(LocalWork::Kind::importing);
    const QString file = records_->stagedFile(record);
    const std::stop_token stop = startTask(record.id)->get_token();
    detach(this, [=, this](Bound) { return runUpload(client, record, file, stop); }, QStringLiteral("import upload"));
    emit itemsChanged();
}

QCoro::Task<void> ImportCoordinator::runUpload(std::shared_ptr<APIClient> client, ImportUploadRecord record, QString file,
                                               std::stop_token stop)
{
    const Bound bound(this);
    // Copied before the await, so that the outcome is written to the store this upload began with.
    const ImportUploadRecordStore store = *records_;
    std::optional<ImportDraft> draft;
    std::exception_ptr failure;
    auto steps = uploadSteps(client, record, file, sleep, stop);
    auto kept = keepingFailure(std::move(steps), draft, failure);
    co_await bound(std::move(kept));
    // A stopped upload leaves the record and staged file as they are, and must not reach
    // finishUpload, where the lease and task under this id may already be a newer upload's.
    if (stop.stop_requested())
        co_return;
    if (failure) {
        // A cancellation is no failure to show: the item's stage stays unchanged and only the
        // lease and task are ended.
        if (!isCancelled(failure))
            failUpload(store, record, failure);
    } else {
        // The record and staged copy go only now that the backend has answered with a draft; until
        // then they are what a resume needs.
        store.remove(record.id);
        if (stager_)
            stager_->remove(record.id);
        apply(*draft);
    }
    finishUpload(record.id);
}

// A duplicate returns the item to preview with the refusal attached and drops the record, while
// the staged file stays. Any other failure keeps the record and marks the item failed.
void ImportCoordinator::failUpload(const ImportUploadRecordStore& store, const ImportUploadRecord& record,
                                   const std::exception_ptr& error)
{
    const std::optional<ImportRefusal> refusal = ImportRefusal::from(error);
    if (refusal && refusal->duplicate) {
        store.remove(record.id);
        changeItem(record.id, [&](ImportItem& item) {
            item.refusal = refusal;
            item.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::preview);
        });
        return;
    }
    // The backend's own refusal comes before the general sentence for the error.
    const QString message = refusal ? refusal->message : uploadFailureMessage(error);
    changeItem(record.id, [&](ImportItem& item) { item.stage = ImportItem::Stage::failed(message); });
}

// Ends what this upload holds; a cancelled upload's successor holds its own.
void ImportCoordinator::finishUpload(const QString& id)
{
    endLease(id);
    tasks_.erase(id);
}

void ImportCoordinator::resumeUpload(QString id)
{
    const auto found = std::find_if(interruptedUploads_.begin(), interruptedUploads_.end(),
                                    [&](const ImportUploadRecord& record) { return record.id == id; });
    if (found == interruptedUploads_.end() || !records_)
        return;
    // Copied because the erase below invalidates the iterator.
    const ImportUploadRecord record = *found;
    std::erase_if(interruptedUploads_, [&](const ImportUploadRecord& held) { return held.id == id; });
    emit interruptedUploadsChanged();
    // Without its staged file the upload cannot go on, so the record goes too and the user is told
    // to import again.
    if (!QFileInfo(records_->stagedFile(record)).isFile()) {
        records_->remove(id);
        setNotice(record.sourceName + QStringLiteral(" is no longer staged. Import it again."));
        return;
    }
    if (firstItem(id)) {
        changeItem(id, [](ImportItem& item) { item.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::uploading); });
    } else {
        // With no local item for the id, one is rebuilt from what the record kept, already in the
        // uploading stage.
        ImportItem resumed;
        resumed.id = id;
        resumed.sourceName = record.sourceName;
        resumed.kind = record.kind;
        resumed.title = record.title;
        resumed.workspaceId = record.workspaceId;
        resumed.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::uploading);
        items_.push_back(std::move(resumed));
        emit itemsChanged();
    }
    beginUpload(record);
}

// The local traces go first and at once, so the discard holds on this machine even when there is
// no client or the backend can't be reached.
void ImportCoordinator::discardUpload(QString id)
{
    if (std::erase_if(interruptedUploads_, [&](const ImportUploadRecord& record) { return record.id == id; }) > 0)
        emit interruptedUploadsChanged();
    if (records_)
        records_->remove(id);
    if (stager_)
        stager_->remove(id);
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        return;
    // Captures the client and id but not the coordinator, so the request can finish after the
    // coordinator is gone. Its reply and any failure are dropped.
    detach(
        [client, id]() -> QCoro::Task<void> {
            std::optional<ImportDraft> reply;
            std::exception_ptr ignored;
            auto discarding = ImportAPI(*client).discardImport(id);
            auto kept = keepingFailure(std::move(discarding), reply, ignored);
            co_await std::move(kept);
        },
        QStringLiteral("import upload discard"));
}

} // namespace keldra
