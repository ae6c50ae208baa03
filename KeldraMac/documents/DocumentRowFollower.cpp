#include "documents/DocumentRowFollower.h"

#include "api/models/AssetKindDefinition.h"
#include "app/MacTabSession.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/ShapePause.h"
#include "documents/AssetDetailFromRecord.h"
#include "documents/DocumentContentSave.h"
#include "documents/DocumentTabState.h"
#include "documents/MacWriterAutosaveController.h"
#include "documents/UnsentDocumentEditsRecovery.h"
#include "storage/AppDatabase.h"
#include "storage/AssetRecord.h"
#include "storage/DraftJournal.h"
#include "storage/ValueObservation.h"
#include "sync/ShapeSyncManager.h"

#include <QPointer>

#include <array>
#include <charconv>
#include <utility>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

const QString documentTable = QStringLiteral("asset");
const QString documentColumn = QStringLiteral("id");
const QString documentFollowerTag = QStringLiteral("DocumentRowFollower");

using DocumentRowObservation = ValueObservation<std::optional<AssetRecord>>;

std::optional<AssetRecord> fetchDocumentRow(SQLite::Database& db, const QByteArray& id)
{
    SQLite::Statement query(db, "SELECT * FROM asset WHERE id = ?");
    query.bind(1, id.constData());
    if (!query.executeStep())
        return std::nullopt;
    return AssetRecord::fromRow(query);
}

QCoro::Task<void> readDocumentRow(std::shared_ptr<AppDatabase> database, QByteArray id,
                                  std::optional<AssetRecord>& row)
{
    auto reading = database->dbQueue()->readAsync([id](SQLite::Database& db) { return fetchDocumentRow(db, id); });
    row = co_await std::move(reading);
}

// The content save, which also moves the text's base on once the backend holds the text, while
// the tab still shows that document, and drops the journal's entry when it holds that very text.
MacWriterAutosaveController::SaveOperation documentSave(std::shared_ptr<APIClient> client,
                                                        std::weak_ptr<MacTabSession> session, const Clock& clock,
                                                        std::weak_ptr<DraftJournal> journal)
{
    auto store = documentContentSave(std::move(client));
    return [store, session, &clock, journal](QString assetId, QString content) -> QCoro::Task<bool> {
        QString id = assetId;
        QString text = content;
        auto saving = store(std::move(assetId), std::move(content));
        const bool saved = co_await std::move(saving);
        if (const std::shared_ptr<DraftJournal> drafts = journal.lock(); saved && drafts)
            drafts->settle(DraftJournal::documentKey(id), text);
        const std::shared_ptr<MacTabSession> shown = session.lock();
        if (saved && shown && shown->itemId() == id) {
            EditedText edited = shown->state<DocumentTabState>().text();
            edited.advanceBase(text, clock.now());
            shown->state<DocumentTabState>().setText(std::move(edited));
        }
        co_return saved;
    };
}

} // namespace

bool supportsRichTextEditing(const AssetDetailResponse& asset, bool hasDesignReader)
{
    const QString kind = asset.assetType.toLower();
    return richTextKinds().contains(kind) && kind != u"scientific" && !(asset.packetSummary && hasDesignReader);
}

QString designReaderRevision(Timestamp updatedAt)
{
    const double seconds = double(updatedAt.time_since_epoch().count()) / 1e6;
    std::array<char, 64> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed).ptr;
    QString revision = QString::fromLatin1(text.data(), int(end - text.data()));
    if (!revision.contains(u'.'))
        revision += QStringLiteral(".0");
    return revision;
}

DocumentRowFollower::DocumentRowFollower(QString assetId, std::shared_ptr<MacTabSession> session,
                                         std::shared_ptr<APIClient> client, std::shared_ptr<ShapeSyncManager> sync,
                                         const Clock& clock, bool hasDesignReader, QObject* parent)
    : QObject(parent)
    , assetId_(std::move(assetId))
    , session_(std::move(session))
    , client_(std::move(client))
    , sync_(std::move(sync))
    , clock_(clock)
    , hasDesignReader_(hasDesignReader)
    , sleep_(pauseOnTimer)
{
}

DocumentRowFollower::~DocumentRowFollower()
{
    stopObservation();
}

DocumentTabState& DocumentRowFollower::state() const
{
    return session_->state<DocumentTabState>();
}

bool DocumentRowFollower::supportsRichTextEditing(const AssetDetailResponse& asset) const
{
    return keldra::supportsRichTextEditing(asset, hasDesignReader_);
}

QCoro::Task<void> DocumentRowFollower::load()
{
    if (!client_ || !sync_)
        co_return;
    state().autosave().configure(documentSave(client_, session_, clock_, journal_));
    const bool force = !state().asset() || state().asset()->id != assetId_;
    if (force)
        resetDocument();
    const Bound bound(this);
    const auto stop = std::make_shared<std::stop_source>();
    for (int wait = 0; !sync_->database() && wait < databaseWaits; ++wait) {
        auto pausing = sleep_(databaseWait, stop->get_token());
        co_await bound(std::move(pausing));
    }
    if (sync_->database())
        startFollowing(sync_->database(), force);
}

void DocumentRowFollower::resetDocument()
{
    DocumentTabState& tab = state();
    tab.autosave().cancelDebounce();
    tab.autosave().flush();
    stopObservation();
    tab.setAsset(std::nullopt);
    tab.setText(EditedText{});
    tab.setDetailCaughtUp(false);
    tab.setIsLoading(true);
    tab.setError(std::nullopt);
}

void DocumentRowFollower::startFollowing(const std::shared_ptr<AppDatabase>& database, bool force)
{
    // guard kept: checked when the sync catches up, before the bound reread starts
    const QPointer<DocumentRowFollower> follower(this);
    std::weak_ptr<AppDatabase> weakDatabase = database;
    sync_->startDetailSync(documentTable, assetId_, documentColumn, [follower, weakDatabase] {
        const std::shared_ptr<AppDatabase> db = weakDatabase.lock();
        if (!follower || !db)
            return;
        detach(follower, [follower, db](Bound bound) -> QCoro::Task<void> {
            co_await bound(follower->rereadAfterCatchUp(db));
        }, documentFollowerTag);
    }, force);
    following_ = true;
    if (journal_ != database->drafts()) {
        journal_ = database->drafts();
        state().autosave().configure(documentSave(client_, session_, clock_, journal_));
    }
    if (!takenUp_) {
        // The start's sender leaves the entry to this screen from now on.
        const QString key = DraftJournal::documentKey(assetId_);
        journal_->takeUp(key);
        takenUp_ = std::shared_ptr<void>(nullptr, [journal = journal_, key](void*) { journal->letGo(key); });
    }
    startObservation(database);
}

void DocumentRowFollower::startObservation(std::shared_ptr<AppDatabase> database)
{
    stopObservation();
    observedCommits_.reset();
    state().setIsLoading(!state().asset());
    state().setError(std::nullopt);
    const auto stop = std::make_shared<std::stop_source>();
    observation_ = stop;
    detach(this, [this, database, stop](Bound bound) -> QCoro::Task<void> {
        co_await bound(observe(database, stop));
    }, documentFollowerTag);
}

QCoro::Task<void> DocumentRowFollower::observe(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<std::stop_source> stop)
{
    const QByteArray id = assetId_.toUtf8();
    auto observation = std::make_shared<DocumentRowObservation>(
        database->dbQueue(), [id](SQLite::Database& db) { return fetchDocumentRow(db, id); });
    const std::stop_callback stopping(stop->get_token(), [observation] { observation->cancel(); });
    const Bound bound(this);
    while (true) {
        std::shared_ptr<const std::optional<AssetRecord>> value;
        std::exception_ptr failure;
        co_await bound(keepingFailure(nextObservedValue(observation, value), failure));
        if (stop->stop_requested())
            co_return;
        if (failure) {
            if (!state().asset()) {
                state().setError(describe(failure));
                state().setIsLoading(false);
            }
            co_return;
        }
        if (!value)
            co_return;
        if (*value) {
            observedCommits_ = observation->commitsSeen();
            applyAssetRow(**value);
        }
    }
}

QCoro::Task<void> DocumentRowFollower::rereadAfterCatchUp(std::shared_ptr<AppDatabase> database)
{
    std::optional<AssetRecord> row;
    std::exception_ptr failure;
    const Bound bound(this);
    // The read sees at least the commits published now.
    const std::uint64_t readFrom = database->dbQueue()->publishedCommits();
    auto reading = readDocumentRow(database, assetId_.toUtf8(), row);
    co_await bound(keepingFailure(std::move(reading), failure));
    // Marked only now: a row read before the detail arrived may still be on its way, and while
    // caught up it would show as an empty document rather than one still loading.
    state().setDetailCaughtUp(true);
    // A row the observation applied meanwhile may be newer than this read (a save's echo, a change
    // from elsewhere): it stays, and the observation brings whatever this read saw after it.
    const bool observedNewer = observedCommits_ && *observedCommits_ >= readFrom;
    if (row && !failure && !observedNewer)
        applyAssetRow(*row);
    else
        state().setIsLoading(false);
}

void DocumentRowFollower::applyAssetRow(const AssetRecord& row)
{
    DocumentTabState& tab = state();
    const DraftRun run(row.processingStatus, row.progress);
    draftIsGrounded_ = isCodebaseGrounded(row.data);
    if (std::optional<QString> repository = groundedRepositoryIdentity(row.data); repository != repositoryIdentity_) {
        repositoryIdentity_ = std::move(repository);
        emit repositoryIdentityChanged();
    }
    if (run != draftRun_) {
        draftRun_ = run;
        emit draftRunChanged();
    }
    AssetDetailResponse asset = assetDetailResponse(row, clock_);
    const QString content = asset.content.value_or(QString());
    const bool editable = supportsRichTextEditing(asset);
    tab.setAsset(std::move(asset));
    if (!editable && tab.isEditing())
        tab.setIsEditing(false);
    EditedText text = tab.text();
    const EditedText::AbsorbOutcome outcome = text.absorb(content, clock_.now());
    const bool loaded = (row.content && !row.content->isEmpty()) || tab.detailCaughtUp();
    // The journal is read once, when the document first shows, also while the start is sending it:
    // text typed here since builds on it, and only the save waits for the sender.
    const bool firstLook = editable && loaded && journal_ && !std::exchange(journalRead_, true);
    const bool restored = firstLook && restoreJournaledText(text);
    // An email draft's header fields typed before a crash come back in the editing layout too.
    const bool headersTyped = firstLook && AssetKindDefinition::isEmail(tab.asset()->assetType)
                              && journal_->read(DraftJournal::emailHeadersKey(assetId_)).has_value();
    tab.setText(text);
    // A merged or kept local text must replace what waits to be saved, or the waiting older text
    // would overwrite the server's change.
    if (editable
        && (restored || outcome == EditedText::AbsorbOutcome::merged || outcome == EditedText::AbsorbOutcome::conflict)) {
        stage(text.local);
        // A merge that ends at the server's text (another's save of what was typed here, the start's
        // say) leaves nothing to keep: an entry rewritten here would outlive every save.
        if (!restored && text.local == text.base && journal_)
            journal_->settle(DraftJournal::documentKey(assetId_), text.local);
        else
            journal(text.local, text.base);
    }
    // The restored text shows where it was typed: in the editor.
    if (restored || headersTyped)
        tab.setIsEditing(true);
    tab.setIsLoading(row.content && !row.content->isEmpty() ? false : !tab.detailCaughtUp());
    tab.setError(std::nullopt);
}

void DocumentRowFollower::textDidChange(const QString& text)
{
    DocumentTabState& tab = state();
    EditedText edited = tab.text();
    if (edited.local == text)
        return;
    edited.local = text;
    tab.setText(std::move(edited));
    if (tab.asset() && supportsRichTextEditing(*tab.asset())) {
        stage(text);
        journal(text, tab.text().base);
    }
}

void DocumentRowFollower::stage(const QString& text)
{
    const QString key = DraftJournal::documentKey(assetId_);
    if (!journal_ || !journal_->isClaimed(key)) {
        state().autosave().stage(assetId_, text);
        return;
    }
    // The start's sender holds the entry: the text waits in the journal and goes once it lets go.
    if (std::exchange(awaitingRelease_, true))
        return;
    journal_->whenReleased(key, this, [this, key] {
        awaitingRelease_ = false;
        if (!hasUnsavedEdits())
            return;
        EditedText text = state().text();
        // The sender settled the entry, which held every edit made here: the backend has this text.
        if (!journal_->read(key) && !text.local.trimmed().isEmpty()) {
            text.advanceBase(text.local, clock_.now());
            state().setText(std::move(text));
            return;
        }
        stage(text.local);
    });
}

void DocumentRowFollower::journal(const QString& text, const QString& base) const
{
    if (journal_)
        journal_->write(DraftJournal::documentKey(assetId_), {text, base});
}

bool DocumentRowFollower::restoreJournaledText(EditedText& text)
{
    if (text.local != text.base)
        return false;
    const std::optional<DraftJournal::Draft> draft = journal_->read(DraftJournal::documentKey(assetId_));
    if (!draft)
        return false;
    // Typed over what the server still holds, the draft is the local text; the server moved on,
    // the two are merged, or the draft is kept whole so that nothing typed is lost.
    const std::optional<QString> restored = UnsentDocumentEditsRecovery::textOver(*draft, text.base);
    if (!restored) {
        journal_->settle(DraftJournal::documentKey(assetId_), draft->text);
        return false;
    }
    text.local = *restored;
    return true;
}

void DocumentRowFollower::setEditing(bool editing)
{
    DocumentTabState& tab = state();
    if (editing && tab.asset() && !hasUnsavedEdits()) {
        const QString server = tab.asset()->content.value_or(QString());
        tab.setText(EditedText{server, server, tab.text().formerBases});
    }
    tab.setIsEditing(editing);
}

bool DocumentRowFollower::hasUnsavedEdits() const
{
    const EditedText& text = state().text();
    return text.local != text.base;
}

void DocumentRowFollower::leave()
{
    stopObservation();
    takenUp_.reset();
    if (following_ && sync_)
        sync_->stopDetailSync(documentTable, assetId_, documentColumn);
    following_ = false;
    DocumentTabState& tab = state();
    const auto& asset = tab.asset();
    if (!tab.isEditing() || !asset || !supportsRichTextEditing(*asset) || !hasUnsavedEdits()
        || tab.text().local == asset->content.value_or(QString()))
        return;
    // While the start's sender holds the entry a save of ours could land before its older one:
    // the text stays in the journal, which the sender takes again once its turn ends.
    if (journal_ && journal_->isClaimed(DraftJournal::documentKey(assetId_)))
        return;
    // Staged without the pause, so that edits with nothing waiting are saved too.
    tab.autosave().cancelDebounce();
    tab.autosave().stage(asset->id, tab.text().local, std::chrono::milliseconds(0));
    tab.autosave().flush();
}

void DocumentRowFollower::stopObservation()
{
    if (observation_)
        observation_->request_stop();
    observation_.reset();
}

} // namespace keldra
