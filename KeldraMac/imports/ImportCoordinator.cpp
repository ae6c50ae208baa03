#include "imports/ImportCoordinator.h"

#include "api/APIClient.h"
#include "api/catalog/ImportAPI.h"
#include "core/AppStorageRoots.h"
#include "core/Detached.h"
#include "storage/ContentDigest.h"

#include <QFileInfo>

#include <algorithm>

namespace keldra {

namespace {

// Ids are unique in practice; a lookup takes the first.
template <class Items>
auto firstImportWithId(Items& items, const QString& id)
{
    return std::find_if(items.begin(), items.end(), [&](const ImportItem& item) { return item.id == id; });
}

} // namespace

ImportCoordinator::ImportCoordinator(const AppStorageRoots& storage, LocalWork& localWork, QObject* parent)
    : QObject(parent)
    , storage_(storage)
    , localWork_(localWork)
{
}

void ImportCoordinator::setAccount(QString accountKey)
{
    const QString key = sha256Hex(accountKey);
    if (accountKey_ == key)
        return;
    deactivate();
    accountKey_ = key;
    importRoot_ = storage_.applicationSupport + QStringLiteral("imports/") + key;
    interruptedUploads_ = ImportUploadRecordStore(*importRoot_).load();
    QSet<QString> recorded;
    for (const ImportUploadRecord& record : interruptedUploads_)
        recorded.insert(record.id);
    ImportStager(*importRoot_).removeOrphans(recorded);
    emit accountKeyChanged();
    emit interruptedUploadsChanged();
    detach(
        this, [this](Bound) -> QCoro::Task<void> { co_await refresh(); }, QStringLiteral("import reload"));
}

void ImportCoordinator::deactivate()
{
    if (!accountKey_)
        return;
    accountKey_.reset();
    importRoot_.reset();
    items_.clear();
    serverDrafts_.clear();
    interruptedUploads_.clear();
    setPresentedIds({});
    setSelectedId(std::nullopt);
    emit itemsChanged();
    emit serverDraftsChanged();
    emit interruptedUploadsChanged();
    emit accountKeyChanged();
}

void ImportCoordinator::choose(ImportMenuChoice choice)
{
    emit chooseRequested(choice);
}

QList<QUrl> ImportCoordinator::chooseFiles(std::optional<ImportMenuChoice> kind) const
{
    return openPanel ? openPanel(kind) : QList<QUrl>{};
}

void ImportCoordinator::importFiles(const QList<QUrl>& files, std::optional<ImportMenuChoice>)
{
    if (!accountKey_)
        return;
    bool added = false;
    for (const QUrl& file : files) {
        if (!file.isLocalFile())
            continue;
        items_.push_back(ImportItem::chosen(QFileInfo(file.toLocalFile()).fileName()));
        added = true;
    }
    if (added)
        emit itemsChanged();
}

void ImportCoordinator::openImport(QString importId)
{
    emit openImportRequested(importId);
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

// There are no staged or uploading imports to settle yet; closing forgets what the sheet showed.
void ImportCoordinator::sheetDidClose()
{
    setPresentedIds({});
    setSelectedId(std::nullopt);
}

QCoro::Task<void> ImportCoordinator::refresh()
{
    const std::shared_ptr<APIClient> client = api ? api() : nullptr;
    if (!client)
        co_return;
    const Bound bound(this);
    std::optional<ImportDraftPage> page;
    std::exception_ptr failure;
    auto listing = ImportAPI(*client).listImports();
    auto kept = keepingFailure(std::move(listing), page, failure);
    co_await bound(std::move(kept));
    if (page)
        applyPage(*page);
}

std::optional<ImportItem> ImportCoordinator::item(const QString& id) const
{
    const auto found = firstImportWithId(items_, id);
    if (found == items_.end())
        return std::nullopt;
    return *found;
}

void ImportCoordinator::apply(const ImportDraft& draft)
{
    const auto found = firstImportWithId(items_, draft.id);
    if (found == items_.end()) {
        ImportItem adopted;
        adopted.id = draft.id;
        adopted.sourceName = draft.sourceName;
        adopted.title = draft.title;
        adopted.workspaceId = draft.workspaceId;
        adopted.stage = ImportItem::Stage::of(ImportItem::Stage::Kind::server);
        adopted.kind = draft.kind;
        adopted.draft = draft;
        items_.push_back(std::move(adopted));
    } else {
        found->stage = ImportItem::Stage::of(ImportItem::Stage::Kind::server);
        found->draft = draft;
        found->kind = draft.kind;
    }
    emit itemsChanged();
    if (std::erase_if(serverDrafts_, [&](const ImportDraft& held) { return held.id == draft.id; }) > 0)
        emit serverDraftsChanged();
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
    const auto preparing = std::count_if(entries.begin(), entries.end(), [](const ImportDraft& draft) {
        return draft.state == ImportDraftState::uploading || draft.state == ImportDraftState::preparing;
    });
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

} // namespace keldra
