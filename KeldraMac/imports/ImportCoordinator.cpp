/*
 * Keeps one account's imports and tells listeners of changes to them. setAccount opens the stores
 * under that account's folder and starts a first listing; deactivate stops the work and empties
 * the state again. A listing is split between items_, for imports followed here, and serverDrafts_
 * for the rest; a draft taken into an item leaves the other list. While a draft is uploading or
 * preparing, a polling loop lists again at growing intervals. tasks_ and leases_ are keyed by
 * import id and hold stop sources and local-work leases.
 */
#include "imports/ImportCoordinator.h"

#include "api/APIClient.h"
#include "api/catalog/ImportAPI.h"
#include "core/AppStorageRoots.h"
#include "core/Detached.h"
#include "imports/ImportKinds.h"
#include "platform/BootClock.h"
#include "storage/ContentDigest.h"

#include <algorithm>

namespace keldra {

namespace {

using namespace std::chrono_literals;

bool inProgress(const ImportDraft& draft)
{
    return draft.state == ImportDraftState::uploading || draft.state == ImportDraftState::preparing;
}

} // namespace

ImportCoordinator::ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent)
    : QObject(parent)
    , sleep([](std::chrono::milliseconds duration, std::stop_token stop) { return BootClock::sleep(duration, stop); })
    , storage_(storage)
    , localWork_(localWork)
    , choose_([this](std::optional<ImportKind> kind) { return defaultChoose(kind); })
{
    chooseDocumentFiles = [this] { return defaultChooseDocumentFiles(); };
}

ImportCoordinator::~ImportCoordinator()
{
    deactivate();
}

void ImportCoordinator::setAccount(QString accountKey)
{
    // The digest names the folder and serves as the account's identity here. Setting the same
    // account again returns early, which leaves running imports alone.
    const QString key = sha256Hex(accountKey);
    if (accountKey_ == key)
        return;
    // Comes before the new key, since it resets accountKey_, the stores and the lists.
    deactivate();
    accountKey_ = key;
    importRoot_ = storage_.applicationSupport + QStringLiteral("imports/") + key;
    stager_.emplace(*importRoot_);
    records_.emplace(*importRoot_);
    // The records are read before removeOrphans, which is given their ids as the ones still in
    // use.
    interruptedUploads_ = records_->load();
    QSet<QString> recorded;
    for (const ImportUploadRecord& record : interruptedUploads_)
        recorded.insert(record.id);
    stager_->removeOrphans(recorded);
    emit accountKeyChanged();
    emit interruptedUploadsChanged();
    detach(this, [this](Bound) { return refresh(); }, QStringLiteral("import reload"));
    // An id that was waiting for an account is taken out before it is opened, so it is opened
    // once.
    if (const std::optional<QString> pending = std::exchange(pendingNotificationId_, std::nullopt))
        openImport(*pending);
}

void ImportCoordinator::deactivate()
{
    // Clearing the map alone would stop nothing: a running task may share its stop source, so the
    // stop is requested first.
    for (auto& [id, task] : tasks_)
        task.stop->request_stop();
    tasks_.clear();
    for (const auto& [id, lease] : leases_)
        localWork_.end(lease);
    leases_.clear();
    if (pollStop_)
        pollStop_->request_stop();
    pollStop_.reset();
    if (!accountKey_)
        return;
    items_.clear();
    serverDrafts_.clear();
    interruptedUploads_.clear();
    completions_.clear();
    details_.clear();
    saveErrors_.clear();
    setPresentedIds({});
    setSelectedId(std::nullopt);
    setActivityOpen(false);
    savingId_.reset();
    accountKey_.reset();
    importRoot_.reset();
    stager_.reset();
    records_.reset();
    // Sent after the lists are cleared, so a listener that reads several of them finds them all
    // empty.
    emit itemsChanged();
    emit serverDraftsChanged();
    emit interruptedUploadsChanged();
    emit detailsChanged();
    emit savingChanged();
    emit accountKeyChanged();
}

void ImportCoordinator::choose(ImportMenuChoice choice)
{
    // The notebook choice comes before the account check and works without one; the file choices
    // need an account.
    if (choice == ImportMenuChoice::notebook) {
        if (chooseNotebook)
            chooseNotebook();
        return;
    }
    if (!accountKey_)
        return;
    if (ensureMainWindow)
        ensureMainWindow();
    QList<QUrl> files;
    // Documents keep the kind notes: their own panel picks the files, but they are imported as
    // notes.
    std::optional<ImportKind> kind = ImportKind::notes;
    switch (choice) {
    case ImportMenuChoice::document:
        files = chooseDocumentFiles ? chooseDocumentFiles() : QList<QUrl>{};
        break;
    case ImportMenuChoice::audio:
        kind = ImportKind::audio;
        break;
    case ImportMenuChoice::transcript:
        kind = ImportKind::transcript;
        break;
    case ImportMenuChoice::notes:
    case ImportMenuChoice::notebook:
        break;
    }
    if (choice != ImportMenuChoice::document)
        files = chooseFiles(kind);
    if (!files.isEmpty())
        importFiles(files, kind);
}

QList<QUrl> ImportCoordinator::defaultChoose(std::optional<ImportKind> kind) const
{
    if (!presentOpenPanel)
        return {};
    const QString message = kind
        ? openPanelMessage(*kind)
        : QStringLiteral("Choose recordings, notes, documents or transcriptions to import into Memories.");
    return presentOpenPanel(import_kinds::nameGlobs(kind), message);
}

QList<QUrl> ImportCoordinator::defaultChooseDocumentFiles() const
{
    if (!presentOpenPanel)
        return {};
    return presentOpenPanel(import_kinds::nameGlobs(import_kinds::documentExtensions()),
                            QStringLiteral("Choose PDF or Word documents to import into Memories."));
}

// Adds ids without repeating any, keeping their order. The selection is the one given, else the
// current one, else the first presented: with a presented, b added and nothing selected, a is
// selected.
void ImportCoordinator::present(const QStringList& ids, std::optional<QString> select)
{
    QStringList presented = presentedIds_;
    for (const QString& id : ids) {
        if (!presented.contains(id))
            presented.append(id);
    }
    setPresentedIds(std::move(presented));
    if (!select)
        select = selectedId_;
    if (!select && !presentedIds_.isEmpty())
        select = presentedIds_.first();
    setSelectedId(std::move(select));
}

void ImportCoordinator::setPresentedIds(QStringList ids)
{
    if (presentedIds_ == ids)
        return;
    presentedIds_ = std::move(ids);
    emit presentedIdsChanged();
}

void ImportCoordinator::setSelectedId(std::optional<QString> id)
{
    if (selectedId_ == id)
        return;
    selectedId_ = std::move(id);
    emit selectedIdChanged();
}

void ImportCoordinator::setNotice(std::optional<QString> notice)
{
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void ImportCoordinator::setActivityOpen(bool open)
{
    if (activityOpen_ == open)
        return;
    activityOpen_ = open;
    emit activityOpenChanged();
}

void ImportCoordinator::showActivity()
{
    setActivityOpen(true);
    detach(this, [this](Bound) { return refresh(); }, QStringLiteral("import reload"));
}

QCoro::Task<void> ImportCoordinator::refresh()
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        co_return;
    const Bound bound(this);
    // Listings can answer out of order. If the first and second are asked and the second answers
    // first, listingApplied_ becomes 2 and the first, with 1 < 2, is dropped. A failed listing
    // leaves page empty and the drafts as they were.
    const std::uint64_t asked = ++listingsAsked_;
    std::optional<ImportDraftPage> page;
    std::exception_ptr failure;
    auto listing = ImportAPI(*client).listImports();
    auto kept = keepingFailure(std::move(listing), page, failure);
    co_await bound(std::move(kept));
    if (!page || asked < listingApplied_)
        co_return;
    listingApplied_ = asked;
    applyPage(*page);
    pollIfNeeded();
}

bool ImportCoordinator::anythingInProgress() const
{
    const std::vector<ImportDraft> entries = activityEntries();
    return std::any_of(entries.begin(), entries.end(), inProgress);
}

void ImportCoordinator::pollIfNeeded()
{
    // pollStop_ doubles as the mark of a running loop, so calls from refresh and apply don't start
    // a second one.
    if (pollStop_ || !anythingInProgress())
        return;
    auto stop = std::make_shared<std::stop_source>();
    pollStop_ = stop;
    detach(this, [this, stop](Bound) { return runPolling(stop); }, QStringLiteral("import polling"));
}

// Waits 2 s, then 1.5 times longer each round up to 30 s, for as long as anything is in progress.
QCoro::Task<void> ImportCoordinator::runPolling(std::shared_ptr<std::stop_source> stop)
{
    const Bound bound(this);
    std::chrono::milliseconds delay = 2s;
    for (;;) {
        auto waiting = sleep(delay, stop->get_token());
        co_await bound(std::move(waiting));
        // Checked right after the wait, so a stopped loop asks for no further listing.
        if (stop->stop_requested())
            co_return;
        auto reloading = refresh();
        co_await bound(std::move(reloading));
        if (!anythingInProgress() || stop->stop_requested()) {
            // deactivate may have dropped this loop's source and a newer loop may have set its
            // own; clearing that one would let two loops run side by side.
            if (pollStop_ == stop)
                pollStop_.reset();
            co_return;
        }
        // In milliseconds the waits are 2000, 3000, 4500, 6750, 10125, 15187, 22780, then 30000.
        delay = std::min<std::chrono::milliseconds>(delay * 3 / 2, 30s);
    }
}

std::optional<ImportItem> ImportCoordinator::item(const QString& id) const
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const ImportItem& item) { return item.id == id; });
    if (found == items_.end())
        return std::nullopt;
    return *found;
}

// Points into items_, so the pointer must not be kept across a change to that list. item() gives a
// copy in its place.
ImportItem* ImportCoordinator::firstItem(const QString& id)
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const ImportItem& item) { return item.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

void ImportCoordinator::changeItem(const QString& id, const std::function<void(ImportItem&)>& change)
{
    ImportItem* found = firstItem(id);
    if (!found)
        return;
    // The copy taken before the change lets an edit that alters nothing pass without a signal,
    // which keeps repeated polling quiet.
    const ImportItem before = *found;
    change(*found);
    if (!(*found == before))
        emit itemsChanged();
}

// The item's draft wins over the listed one, and an item still without a draft falls through to
// the server's list.
std::optional<ImportDraft> ImportCoordinator::draft(const QString& id) const
{
    if (const std::optional<ImportItem> local = item(id); local && local->draft)
        return local->draft;
    const auto found = std::find_if(serverDrafts_.begin(), serverDrafts_.end(),
                                    [&](const ImportDraft& draft) { return draft.id == id; });
    if (found == serverDrafts_.end())
        return std::nullopt;
    return *found;
}

// Replies can arrive out of order (a detail asked before an edit, answered after it): a draft of
// an older revision than the one held would undo the edit and make the next save a conflict.
void ImportCoordinator::apply(ImportDraft draft)
{
    // An equal revision is still applied: with 5 held, a reply at 4 is dropped and one at 5 is
    // taken.
    const ImportItem* held = firstItem(draft.id);
    if (held && held->draft && held->draft->revision > draft.revision)
        return;
    if (held) {
        changeItem(draft.id, [&](ImportItem& item) {
            item.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::server);
            item.draft = draft;
            item.kind = draft.kind;
        });
    } else {
        ImportItem adopted;
        adopted.id = draft.id;
        adopted.sourceName = draft.sourceName;
        adopted.title = draft.title;
        adopted.workspaceId = draft.workspaceId;
        adopted.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::server);
        adopted.kind = draft.kind;
        adopted.draft = draft;
        items_.push_back(std::move(adopted));
        emit itemsChanged();
    }
    // Once an item holds the draft, it leaves the server's list; otherwise activityEntries would
    // give it twice.
    if (std::erase_if(serverDrafts_, [&](const ImportDraft& listed) { return listed.id == draft.id; }) > 0)
        emit serverDraftsChanged();
    if (draft.state == ImportDraftState::ready && presentedIds_.contains(draft.id) && !details_.contains(draft.id)) {
        const QString id = draft.id;
        detach(this, [this, id](Bound) { return loadDetail(id); }, QStringLiteral("import detail"));
    }
    pollIfNeeded();
}

std::vector<ImportDraft> ImportCoordinator::activityEntries() const
{
    std::vector<ImportDraft> entries;
    for (const ImportItem& item : items_) {
        if (item.draft)
            entries.push_back(*item.draft);
    }
    entries.insert(entries.end(), serverDrafts_.begin(), serverDrafts_.end());
    return entries;
}

int ImportCoordinator::inProgressCount() const
{
    const auto uploading = std::count_if(items_.begin(), items_.end(), [](const ImportItem& item) {
        return item.stage.kind == ImportItem::Stage::Kind::uploading;
    });
    const auto entries = activityEntries();
    const auto preparing = std::count_if(entries.begin(), entries.end(), inProgress);
    // An item uploading here, two drafts preparing and an interrupted upload give 1 + 2 + 1 = 4.
    // applyPage leaves an interrupted upload's still uploading draft out of serverDrafts_, so the
    // listing doesn't count it a second time.
    return int(uploading + preparing) + int(interruptedUploads_.size());
}

int ImportCoordinator::readyCount() const
{
    const auto entries = activityEntries();
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const ImportDraft& draft) { return draft.state == ImportDraftState::ready; }));
}

QString ImportCoordinator::openPanelMessage(ImportKind kind)
{
    switch (kind) {
    case ImportKind::audio:
        return QStringLiteral("Choose recordings to import into Memories.");
    case ImportKind::notes:
        return QStringLiteral("Choose notes to import into Memories.");
    case ImportKind::transcript:
        break;
    }
    return QStringLiteral("Choose transcriptions to import into Memories.");
}

// A draft still uploading under an interrupted upload's id is shown as that upload instead.
void ImportCoordinator::applyPage(const ImportDraftPage& page)
{
    // Built apart, as apply may itself remove drafts from serverDrafts_ during the loop. Drafts
    // missing from the page leave serverDrafts_, while items stay.
    std::vector<ImportDraft> unheld;
    for (const ImportDraft& draft : page.items) {
        if (item(draft.id)) {
            apply(draft);
            continue;
        }
        const bool interrupted = std::any_of(interruptedUploads_.begin(), interruptedUploads_.end(),
                                             [&](const ImportUploadRecord& record) { return record.id == draft.id; });
        if (!(interrupted && draft.state == ImportDraftState::uploading))
            unheld.push_back(draft);
    }
    if (unheld != serverDrafts_) {
        serverDrafts_ = std::move(unheld);
        emit serverDraftsChanged();
    }
}

std::shared_ptr<std::stop_source> ImportCoordinator::startTask(const QString& id)
{
    // One task per id: an earlier one is told to stop and forgotten before the new source takes
    // its place. The caller gets the same source the map holds, so stopTask reaches it.
    cancelTask(id);
    auto stop = std::make_shared<std::stop_source>();
    tasks_[id] = Task{stop};
    return stop;
}

// Asks the task to stop but leaves its entry in tasks_; cancelTask also removes the entry.
void ImportCoordinator::stopTask(const QString& id)
{
    if (const auto found = tasks_.find(id); found != tasks_.end())
        found->second.stop->request_stop();
}

void ImportCoordinator::cancelTask(const QString& id)
{
    if (const auto found = tasks_.find(id); found != tasks_.end()) {
        found->second.stop->request_stop();
        tasks_.erase(found);
    }
}

// Removing the entry along with ending the lease makes a second call for the id do nothing.
void ImportCoordinator::endLease(const QString& id)
{
    if (const auto found = leases_.find(id); found != leases_.end()) {
        localWork_.end(found->second);
        leases_.erase(found);
    }
}

} // namespace keldra
