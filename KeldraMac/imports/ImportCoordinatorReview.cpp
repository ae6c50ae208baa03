// Review of drafts the backend holds: detail, edits, publish, discard, retry, and the sheet closing.
#include "imports/ImportCoordinator.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/ImportAPI.h"
#include "core/Detached.h"
#include "imports/ImportReviewTurn.h"

#include <QPointer>

namespace keldra {

namespace {

const QString unavailable = QStringLiteral("This import is no longer available.");

// Publish and retry: the refusal's words, the sentence of the transport's failure, else `other`.
QString reviewFailureText(const std::exception_ptr& error, const std::optional<ImportRefusal>& refusal,
                          const QString& other)
{
    if (refusal)
        return refusal->message;
    // The thrown type can only be learned by rethrowing, so `error` must hold an exception. An
    // APIError of kind serverError and anything that isn't an APIError both fall through to
    // `other`.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        if (failure.kind() != APIError::Kind::serverError)
            return uploadFailureMessage(error);
    } catch (...) {
    }
    return other;
}

} // namespace

// A turn in the import's line, ended however the work holding it ends, the coordinator's going
// included. The line is forgotten once its last turn ends.
class ImportCoordinator::HeldTurn {
public:
    // Joins the line on construction, not when the wait begins, so turns run in the order their
    // holders were built. The map keeps only the newest turn of each import. Each new turn takes
    // over the previous one as its predecessor, and the first finds the null that operator[] has
    // just inserted.
    HeldTurn(ImportCoordinator& coordinator, const QString& id)
        : coordinator_(&coordinator)
        , id_(id)
    {
        std::shared_ptr<ImportReviewTurn>& last = coordinator.reviewTurns_[id];
        turn_ = last = std::make_shared<ImportReviewTurn>(std::move(last));
    }
    // Not copyable, because a copy's destructor would end the turn while the original still relies
    // on it.
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;
    ~HeldTurn() { end(); }

    QCoro::Task<void> waitForBefore() { return turn_->waitForBefore(); }

    // Forgets the line before letting the next turn go, which may start a line anew.
    void end()
    {
        // The pointer is null once the coordinator is gone, and its map with it; then only the
        // turn itself is left to end.
        if (coordinator_) {
            const auto last = coordinator_->reviewTurns_.find(id_);
            // Only the newest turn may erase the entry. With saves A and B queued, the entry holds
            // B: A's end leaves it alone so that a third save still lines up behind B, and B's end
            // removes it.
            if (last != coordinator_->reviewTurns_.end() && last->second == turn_)
                coordinator_->reviewTurns_.erase(last);
            // Makes a second call skip the map. saveDraft ends its turn early and the destructor
            // then calls this again, so ImportReviewTurn::end() must accept being called twice.
            coordinator_.clear();
        }
        turn_->end();
    }

private:
    QPointer<ImportCoordinator> coordinator_;
    QString id_;
    std::shared_ptr<ImportReviewTurn> turn_;
};

// Empty only when there is no client, in which case nothing was asked. Otherwise the answer
// carries the detail or the failure, and each caller decides what a failure means to the user.
QCoro::Task<std::optional<ImportCoordinator::DetailAnswer>> ImportCoordinator::fetchDetail(QString id)
{
    // The shared pointer is held across the wait, so the client outlives the request even if `api`
    // hands out another one meanwhile.
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        co_return std::nullopt;
    DetailAnswer answer;
    auto loading = ImportAPI(*client).importDetail(std::move(id));
    auto kept = keepingFailure(std::move(loading), answer.detail, answer.failure);
    co_await Bound(this)(std::move(kept));
    co_return answer;
}

// Refreshes an import that may already be on screen, so most failures pass silently and leave what
// is shown as it was.
QCoro::Task<void> ImportCoordinator::loadDetail(QString id)
{
    auto fetching = fetchDetail(id);
    const std::optional<DetailAnswer> answer = co_await Bound(this)(std::move(fetching));
    if (!answer)
        co_return;
    const auto& [detail, failure] = *answer;
    if (detail) {
        details_[id] = *detail;
        emit detailsChanged();
        apply(detail->draft);
        co_return;
    }
    const std::optional<ImportRefusal> refusal = ImportRefusal::from(failure);
    // Only a 404 refusal shows that the draft is gone. A lost connection or any other refusal must
    // not take the import away from the user.
    if (!refusal || refusal->status != 404)
        co_return;
    setNotice(unavailable);
    QStringList presented = presentedIds_;
    presented.removeAll(id);
    setPresentedIds(std::move(presented));
    removeItems(id);
}

// Without an account or a client the id is parked in pendingNotificationId_ instead of being
// dropped. There is one slot, so a later call replaces an earlier id.
void ImportCoordinator::openImport(QString importId)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!accountKey_ || !client) {
        pendingNotificationId_ = std::move(importId);
        return;
    }
    if (ensureMainWindow)
        ensureMainWindow();
    detach(this, [this, importId](Bound) { return openById(importId); }, QStringLiteral("import open"));
}

// Unlike loadDetail, it reports every failure with a notice, since the user asked for this import
// and would otherwise see nothing happen.
QCoro::Task<void> ImportCoordinator::openById(QString id)
{
    auto fetching = fetchDetail(id);
    const std::optional<DetailAnswer> answer = co_await Bound(this)(std::move(fetching));
    if (!answer)
        co_return;
    const std::optional<ImportDraftDetail>& detail = answer->detail;
    if (!detail) {
        setNotice(unavailable);
        co_return;
    }
    // Published and discarded drafts have nothing left to review, so they return before anything
    // is stored or presented; every other state goes on to the sheet.
    switch (detail->draft.state) {
    case ImportDraftState::published:
        if (openMemory)
            openMemory(detail->draft.memoryId, detail->draft.title);
        co_return;
    case ImportDraftState::discarded:
        setNotice(QStringLiteral("This import was discarded."));
        co_return;
    default:
        break;
    }
    // The detail and the draft are stored before present(), so the sheet opens on an import that
    // is already known.
    details_[id] = *detail;
    emit detailsChanged();
    apply(detail->draft);
    present({id}, id);
}

// Shows the sheet at once from what is already held and loads the detail behind it, where openById
// waits for the backend first.
void ImportCoordinator::openDraft(QString id)
{
    if (ensureMainWindow)
        ensureMainWindow();
    setActivityOpen(false);
    // A draft may so far be known only from the backend's list. It is applied as a copy, so
    // nothing done to serverDrafts_ on the way can invalidate the argument.
    if (!item(id)) {
        const auto found = std::find_if(serverDrafts_.begin(), serverDrafts_.end(),
                                        [&](const ImportDraft& draft) { return draft.id == id; });
        if (found != serverDrafts_.end())
            apply(ImportDraft(*found));
    }
    present({id}, id);
    detach(this, [this, id](Bound) { return loadDetail(id); }, QStringLiteral("import detail"));
}

void ImportCoordinator::openPublished(QString id)
{
    const std::optional<ImportDraft> held = draft(id);
    if (!held || held->state != ImportDraftState::published)
        return;
    setActivityOpen(false);
    if (openMemory)
        openMemory(held->memoryId, held->title);
}

// `workspaceId` has three meanings: no outer value leaves the workspace alone, an empty inner
// value clears it, and an inner value sets it.
QCoro::Task<void> ImportCoordinator::saveDraft(QString id, std::optional<QString> title,
                                               std::optional<std::optional<QString>> workspaceId,
                                               std::optional<ImportKind> kind)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client || !draft(id))
        co_return;
    const Bound bound(this);
    // Taken before the first wait, so saves of one import run in the order they were called, while
    // other imports have lines of their own.
    HeldTurn turn(*this, id);
    co_await bound(turn.waitForBefore());
    // The revision is read inside sendUpdate, after the wait. If two saves are queued at revision
    // 4 and the first brings back 5, the second sends 5 rather than a stale 4.
    auto updating = sendUpdate(client, id, std::move(title), std::move(workspaceId), kind);
    const bool saved = co_await bound(std::move(updating));
    // The revision is known now; the detail's reload need not hold up the next save.
    turn.end();
    if (const std::optional<ImportDraft> now = draft(id); saved && now && now->state == ImportDraftState::ready) {
        auto reloading = loadDetail(id);
        co_await bound(std::move(reloading));
    }
}

// Sends one edit against the held revision and tells whether the backend took it. The caller must
// hold the import's turn, or two edits could carry the same revision. A failure is already
// recorded in saveErrors_ on return, so callers need not report it.
QCoro::Task<bool> ImportCoordinator::sendUpdate(std::shared_ptr<APIClient> client, QString id,
                                                std::optional<QString> title,
                                                std::optional<std::optional<QString>> workspaceId,
                                                std::optional<ImportKind> kind)
{
    const std::optional<ImportDraft> held = draft(id);
    if (!held)
        co_return false;
    UpdateImportRequest request;
    request.revision = held->revision;
    request.title = std::move(title);
    if (workspaceId) {
        if (*workspaceId)
            request.workspaceId = **workspaceId;
        else
            request.workspaceId = UpdateImportRequest::ClearWorkspace{};
    }
    request.kind = kind;
    std::optional<ImportDraft> updated;
    std::exception_ptr failure;
    auto updating = ImportAPI(*client).updateImport(id, std::move(request));
    auto kept = keepingFailure(std::move(updating), updated, failure);
    co_await Bound(this)(std::move(kept));
    if (updated) {
        // Only an edit that sent a kind drops the stored detail; title and workspace edits keep
        // it.
        if (kind && details_.erase(id) > 0)
            emit detailsChanged();
        apply(*updated);
        co_return true;
    }
    const std::optional<ImportRefusal> refusal = ImportRefusal::from(failure);
    // A refusal may bring the backend's current draft. Applying it lets the next attempt start
    // from that state instead of the one just refused.
    if (refusal && refusal->current)
        apply(*refusal->current);
    saveErrors_[id] = refusal ? refusal->message : importErrorSentence(failure);
    emit savingChanged();
    co_return false;
}

QCoro::Task<void> ImportCoordinator::publish(QString id, std::optional<QString> typedTitle)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    const std::optional<ImportDraft> held = draft(id);
    // savingId_ is set only after the wait below, so publishesWaiting_ is what stops a second
    // click on the same import from queueing a second publish.
    if (!client || !held || held->state != ImportDraftState::ready || savingId_ || publishesWaiting_.contains(id))
        co_return;
    const Bound bound(this);
    HeldTurn turn(*this, id);
    publishesWaiting_.append(id);
    co_await bound(turn.waitForBefore());
    publishesWaiting_.removeOne(id);
    // It starts only now, against the draft as the saves before left it; their failures are theirs.
    const std::optional<ImportDraft> saved = draft(id);
    // Checked again because the wait may have changed everything: an earlier save can bring a new
    // state, and another import, whose line is separate, can have taken savingId_.
    if (!saved || saved->state != ImportDraftState::ready || savingId_)
        co_return;
    savingId_ = id;
    saveErrors_.erase(id);
    emit savingChanged();
    // A title Return already sent is not sent again.
    const QString title = typedTitle.value_or(QString()).trimmed();
    // Stays true when there is no title to send. A blank title is ignored, and "  Notes " over a
    // saved "Notes" sends nothing, as the trimmed texts match.
    bool titleSaved = true;
    if (!title.isEmpty() && title != saved->title) {
        auto saving = sendUpdate(client, id, title, std::nullopt, std::nullopt);
        titleSaved = co_await bound(std::move(saving));
    }
    // Read once more, because a title save has just moved the revision that the publish must name.
    const std::optional<ImportDraft> current = draft(id);
    if (!titleSaved || !current || current->state != ImportDraftState::ready) {
        savingId_.reset();
        emit savingChanged();
        co_return;
    }
    std::optional<PublishImportResponse> published;
    std::exception_ptr failure;
    auto publishing = ImportAPI(*client).publishImport(id, current->revision);
    auto kept = keepingFailure(std::move(publishing), published, failure);
    co_await bound(std::move(kept));
    savingId_.reset();
    if (!published) {
        const std::optional<ImportRefusal> refusal = ImportRefusal::from(failure);
        if (refusal && refusal->current)
            apply(*refusal->current);
        // A conflict gets its own sentence, telling the user to look again, in place of the
        // backend's words.
        saveErrors_[id] = refusal && refusal->code == QLatin1String("conflict")
            ? QStringLiteral("This import changed since you opened it. Check it and save again.")
            : reviewFailureText(failure, refusal, QStringLiteral("Couldn't save. Try again."));
        emit savingChanged();
        co_return;
    }
    apply(published->draft);
    unpresent(id);
    if (details_.erase(id) > 0)
        emit detailsChanged();
    // Taken out of the map before it is called, so it runs at most once and may itself change
    // completions_. With a completion present, openMemory is not called.
    const auto completion = completions_.extract(id);
    emit savingChanged();
    if (!completion.empty())
        completion.mapped()(published->memoryId, published->draft.title);
    else if (openMemory)
        openMemory(published->memoryId, published->draft.title);
}

void ImportCoordinator::discard(QString id)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        return;
    // The import leaves the sheet without waiting for the reply. If the discard fails, a notice
    // says so and the item stays in items_, as only the success path removes it.
    unpresent(id);
    // The captures live in the closure, not in the coroutine's frame, and are read after the wait,
    // so the closure has to last until the task ends.
    detach(
        this,
        [this, client, id](Bound bound) -> QCoro::Task<void> {
            std::optional<ImportDraft> reply;
            std::exception_ptr failure;
            auto discarding = ImportAPI(*client).discardImport(id);
            auto kept = keepingFailure(std::move(discarding), reply, failure);
            co_await bound(std::move(kept));
            if (failure) {
                const std::optional<ImportRefusal> refusal = ImportRefusal::from(failure);
                setNotice(refusal ? refusal->message : importErrorSentence(failure));
                co_return;
            }
            removeItems(id);
            if (std::erase_if(serverDrafts_, [&](const ImportDraft& draft) { return draft.id == id; }) > 0)
                emit serverDraftsChanged();
            if (details_.erase(id) > 0)
                emit detailsChanged();
        },
        QStringLiteral("import discard"));
}

void ImportCoordinator::retry(QString id)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    const std::optional<ImportDraft> held = draft(id);
    if (!client || !held)
        return;
    // Read at the time of the request, so the retry names the attempt the user saw, even if the
    // draft changes before the task runs.
    const qint64 attempt = held->attempt;
    detach(
        this,
        [this, client, id, attempt](Bound bound) -> QCoro::Task<void> {
            std::optional<RetryImportResponse> retried;
            std::exception_ptr failure;
            auto retrying = ImportAPI(*client).retryImport(id, attempt);
            auto kept = keepingFailure(std::move(retrying), retried, failure);
            co_await bound(std::move(kept));
            if (!retried) {
                setNotice(reviewFailureText(failure, ImportRefusal::from(failure), importErrorSentence(failure)));
                co_return;
            }
            // The stored detail predates the new attempt, so it goes before the restarted draft is
            // applied.
            if (details_.erase(id) > 0)
                emit detailsChanged();
            apply(retried->draft);
        },
        QStringLiteral("import retry"));
}

void ImportCoordinator::continueInBackground(QString id)
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        return;
    if (requestNotificationPermission)
        requestNotificationPermission();
    // Closing comes first and does not depend on the request. It also drops presented imports that
    // are still local.
    sheetDidClose();
    detach(
        this,
        [this, client, id](Bound bound) -> QCoro::Task<void> {
            std::optional<ImportDraft> reply;
            // A failure is not shown; the draft then simply keeps its last known state.
            std::exception_ptr ignored;
            auto asking = ImportAPI(*client).continueImportInBackground(id, true);
            auto kept = keepingFailure(std::move(asking), reply, ignored);
            co_await bound(std::move(kept));
            if (reply)
                apply(*reply);
        },
        QStringLiteral("import background"));
}

void ImportCoordinator::remove(QString id)
{
    const std::optional<ImportItem> found = item(id);
    if (!found || !found->isLocalOnly())
        return;
    // The completion goes first, so a removed import can no longer call back.
    completions_.erase(id);
    // The stopped task keeps its entry; the next task of the id replaces it.
    stopTask(id);
    dropLocal(id);
    unpresent(id);
    // unpresent() only moves a selection that was this id; with the sheet empty, any other
    // selection is cleared as well.
    if (presentedIds_.isEmpty())
        setSelectedId(std::nullopt);
}

void ImportCoordinator::sheetDidClose()
{
    // Iterates over a copy, since dropLocal() emits signals whose handlers may change
    // presentedIds_.
    const QStringList presented = presentedIds_;
    for (const QString& id : presented) {
        // Completions go for uploading and server imports too. Those carry on, but publishing them
        // later opens the memory instead of calling back.
        completions_.erase(id);
        if (const std::optional<ImportItem> found = item(id); found && found->isLocalOnly()) {
            cancelTask(id);
            dropLocal(id);
        }
    }
    setPresentedIds({});
    setSelectedId(std::nullopt);
}

// A local import goes with its staged copy, unless an upload record still names that copy (a failed
// upload): deleting it would lose the file the record resumes from. The next binding of the
// account offers that upload as interrupted.
void ImportCoordinator::dropLocal(const QString& id)
{
    const std::vector<ImportUploadRecord> stored = records_ ? records_->load() : std::vector<ImportUploadRecord>{};
    const bool named = std::any_of(stored.begin(), stored.end(), [&](const ImportUploadRecord& held) { return held.id == id; });
    if (!named && stager_)
        stager_->remove(id);
    removeItems(id);
}

// `id` must not refer into items_, whose elements are moved and destroyed while it is being
// compared.
void ImportCoordinator::removeItems(const QString& id)
{
    if (std::erase_if(items_, [&](const ImportItem& item) { return item.id == id; }) > 0)
        emit itemsChanged();
}

// Takes the id out of the sheet, moving the selection to the first import left.
void ImportCoordinator::unpresent(const QString& id)
{
    QStringList presented = presentedIds_;
    presented.removeAll(id);
    setPresentedIds(std::move(presented));
    // With a, b and c presented and b selected, removing b selects a; removing c leaves b
    // selected.
    if (selectedId_ == id)
        setSelectedId(presentedIds_.isEmpty() ? std::nullopt : std::optional<QString>(presentedIds_.first()));
}

} // namespace keldra
