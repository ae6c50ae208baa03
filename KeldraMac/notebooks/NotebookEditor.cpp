/*
 * Turns commands and typed text into cell operations for the backend, and holds drafts until
 * synced rows show that they were saved. Typing enters through setDraft; leave and saveMine hand
 * the draft to saveDraft, which sends it through submit and notes the revision to wait for.
 * reconcile is to be called with every new list of cells, because confirmed drafts, awaited
 * inserts and stale selections are settled there. setDraft and removeDraft change a draft and its
 * base revision as a pair, then rewrite the journal entry. The coroutines take cells by value,
 * since the caller's list may change while they are suspended.
 */
#include "notebooks/NotebookEditor.h"

#include "api/APIError.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"
#include "notebooks/CellOpCommands.h"
#include "notebooks/NotebookBlocks.h"
#include "notebooks/NotebookCellDrafts.h"
#include "storage/DraftJournal.h"


#include <algorithm>
#include <variant>

namespace keldra {

const QString NotebookEditor::conflictMessage =
    QStringLiteral("This cell was changed while you were editing it. Your text is kept below.");
const QString NotebookEditor::refusedMessage = QStringLiteral("The notebook refused the change.");
const QString NotebookEditor::unsavedMessage =
    QStringLiteral("The change could not be saved. Check the connection and try again.");

namespace {

// The pointer leads into the given vector, so it holds only while that vector lives unchanged;
// neighbourCellId also relies on this to work out an index. An absent id and an unknown id both
// give null.
const NotebookCellRow* findCell(const std::vector<NotebookCellRow>& cells, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const NotebookCellRow& cell) { return cell.id == *id; });
    return found == cells.end() ? nullptr : &*found;
}

CellOpRequest updateOf(const QString& cellId, qint64 revision, const QString& source)
{
    CellOpRequest update;
    update.op = QStringLiteral("update");
    update.id = cellId;
    update.revision = revision;
    update.source = source;
    return update;
}

// GCC miscompiles a braced list inside a co_await expression ("array used as initializer"), so the
// steps below build their lists of operations first.
// Takes everything by value: the editor may go while the backend answers.
QCoro::Task<void> sendInto(NotebookEditor::Send send, QString assetId, std::vector<CellOpRequest> ops,
                           QStringList& written)
{
    written = co_await send(std::move(assetId), std::move(ops));
}

// The line without the line feed that ends it, and without one carriage return before that.
std::vector<QStringView> linesOf(QStringView text)
{
    std::vector<QStringView> lines;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.push_back(line);
    }
    return lines;
}

// A line of spaces counts as non-empty here, so it ends the search and a heading below it is not
// found.
std::optional<QStringView> firstNonEmptyLine(QStringView text)
{
    for (QStringView line : linesOf(text)) {
        if (!line.isEmpty())
            return line;
    }
    return std::nullopt;
}

// Other white space stays, such as a no-break space; trimmed() would remove that too.
QStringView trimmedOfSpacesAndTabs(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

NotebookEditor::NotebookEditor(QString assetId, Send send, RunCell runCell, RunEverything runEverything, QObject* parent)
    : QObject(parent), assetId_(std::move(assetId)), send_(std::move(send)), runCell_(std::move(runCell)),
      runEverything_(std::move(runEverything))
{
}

void NotebookEditor::setSelectedId(const std::optional<QString>& id)
{
    assignChanged(*this, selectedId_, id, &NotebookEditor::selectionChanged);
}

void NotebookEditor::setEditingId(const std::optional<QString>& id)
{
    assignChanged(*this, editingId_, id, &NotebookEditor::editingChanged);
}

std::optional<QString> NotebookEditor::draft(const QString& cellId) const
{
    // The lookup tells an empty draft from none: a cell whose text was cleared still holds a
    // draft, with an empty string.
    const auto found = drafts_.find(cellId);
    return found == drafts_.end() ? std::nullopt : std::optional<QString>(found->second);
}

void NotebookEditor::setDraft(const QString& cellId, const QString& text, qint64 rowRevision)
{
    drafts_[cellId] = text;
    // Keeps the first revision. If typing began over revision 3 and a row of revision 5 arrives
    // meanwhile, later keystrokes pass 5 but the base stays 3, so the save still reveals the
    // conflict.
    draftBases_.try_emplace(cellId, rowRevision);
    journalDrafts();
}

void NotebookEditor::removeDraft(const QString& cellId)
{
    drafts_.erase(cellId);
    draftBases_.erase(cellId);
    journalDrafts();
}

void NotebookEditor::setJournal(std::shared_ptr<DraftJournal> journal)
{
    // Lets go of the previous journal's entry before the member is replaced; the deleter set below
    // does that.
    takenUp_.reset();
    journal_ = std::move(journal);
    if (!journal_)
        return;
    const QString key = DraftJournal::notebookCellsKey(assetId_);
    journal_->takeUp(key);
    // A shared_ptr with a null pointer still runs its deleter, so this one works as a scope guard:
    // letGo is called when the editor is destroyed or is given another journal. The deleter holds
    // its own reference to the journal, which therefore outlives the guard.
    takenUp_ = std::shared_ptr<void>(nullptr, [journal = journal_, key](void*) { journal->letGo(key); });
}

void NotebookEditor::journalDrafts()
{
    if (!journal_)
        return;
    // Has to come before the entry is overwritten below: what the sender changed in it can be
    // learnt only by comparing it with journaledText_.
    followSender();
    const QString key = DraftJournal::notebookCellsKey(assetId_);
    journaled_.clear();
    journaledText_.clear();
    // Without drafts the entry is removed rather than written empty. journaled_ is already
    // cleared, so followSender then has nothing to compare.
    if (drafts_.empty()) {
        journal_->remove(key);
        return;
    }
    for (const auto& [id, text] : drafts_) {
        const auto base = draftBases_.find(id);
        journaled_[id] = {text, base == draftBases_.end() ? 0 : base->second};
    }
    journaledText_ = notebookCellDraftsText(journaled_);
    journal_->write(key, {journaledText_, QString()});
}

// Compares the entry as last written here with what the journal holds now. A cell missing from it
// counts as sent, so its base moves to the next revision; a cell still there with a higher
// revision passes that revision on. Say a cell was written at revision 4: if it is gone, the base
// becomes nextRevision(4); if it is there at 6, the base becomes 6.
void NotebookEditor::followSender()
{
    if (!journal_ || journaled_.empty())
        return;
    const std::optional<DraftJournal::Draft> current = journal_->read(DraftJournal::notebookCellsKey(assetId_));
    // Unchanged text means that nothing was sent since the last write, so the bases stand.
    if (current && current->text == journaledText_)
        return;
    // A removed entry reads as an empty set of drafts, so each cell written before is treated as
    // sent.
    const NotebookCellDrafts now = current ? notebookCellDrafts(current->text) : NotebookCellDrafts{};
    for (const auto& [id, written] : journaled_) {
        const auto base = draftBases_.find(id);
        // Blank text is never read from the entry, so never sent by the sender.
        if (base == draftBases_.end() || base->second != written.revision || written.text.trimmed().isEmpty())
            continue;
        const auto kept = now.find(id);
        if (kept == now.end()) {
            base->second = nextRevision(written.revision);
            // Lets reconcile drop the draft once the row the sender saved arrives.
            setAwaitedRevision(id, base->second);
            // The draft is still the text that was sent, so the waiting save would repeat it. If
            // typing went on, the cell stays in the set and the newer text is saved against the
            // moved base.
            if (draft(id) == written.text)
                awaitingRelease_.erase(id);
        } else if (kept->second.revision > written.revision) {
            base->second = kept->second.revision;
        }
    }
}

void NotebookEditor::restoreJournaledDrafts(const std::vector<NotebookCellRow>& cells)
{
    // Taken up also while the start is sending the entry: typing goes on from it, and only the saves
    // wait for the sender.
    const QString key = DraftJournal::notebookCellsKey(assetId_);
    // An empty list does not use up the single read: the cells may not have arrived yet, and with
    // no cell to match, the drafts would be lost to the rewrite below.
    if (!journal_ || journalRead_ || cells.empty())
        return;
    journalRead_ = true;
    const std::optional<DraftJournal::Draft> entry = journal_->read(key);
    if (!entry)
        return;
    const NotebookCellDrafts kept = notebookCellDrafts(entry->text);
    std::optional<QString> first;
    for (const NotebookCellRow& cell : cells) {
        const auto draft = kept.find(cell.id);
        // Skips cells with nothing kept, cells typed in since, whose newer draft wins, and kept
        // texts the row already shows.
        if (draft == kept.end() || drafts_.contains(cell.id) || draft->second.text == cell.source)
            continue;
        drafts_[cell.id] = draft->second.text;
        // Saved against the revision it was typed over: a change made elsewhere since is refused
        // and shown, not written over.
        draftBases_[cell.id] = draft->second.revision;
        first = first ? first : cell.id;
    }
    // Rewrites the entry from the drafts taken up, so texts of vanished cells and texts equal to
    // their row leave it.
    journalDrafts();
    // An edit already under way is not interrupted; the restored drafts are held all the same.
    // Otherwise the first restored cell in display order is opened.
    if (first && !editingId_) {
        setSelectedId(first);
        setEditingId(first);
    }
}

void NotebookEditor::setNotice(const std::optional<Notice>& notice)
{
    assignChanged(*this, notice_, notice, &NotebookEditor::noticeChanged);
}

void NotebookEditor::setFolded(std::set<QString> folded)
{
    assignChanged(*this, folded_, std::move(folded), &NotebookEditor::foldedChanged);
}

void NotebookEditor::setShowsOutline(bool shows)
{
    assignChanged(*this, showsOutline_, shows, &NotebookEditor::showsOutlineChanged);
}

std::optional<qint64> NotebookEditor::awaitedRevision(const QString& cellId) const
{
    const auto found = awaitedRevisions_.find(cellId);
    return found == awaitedRevisions_.end() ? std::nullopt : std::optional<qint64>(found->second);
}

void NotebookEditor::setAwaitedRevision(const QString& cellId, std::optional<qint64> revision)
{
    if (revision)
        awaitedRevisions_[cellId] = *revision;
    else
        awaitedRevisions_.erase(cellId);
}

void NotebookEditor::setPendingDelete(bool pending)
{
    pendingDelete_ = pending;
}

void NotebookEditor::startTask(std::function<QCoro::Task<void>()> work)
{
    // The steps guard their own awaits: they stop when the editor goes while the backend answers.
    detach(this, [work = std::move(work)](Bound) -> QCoro::Task<void> { co_await work(); },
           QStringLiteral("NotebookEditor"));
}

void NotebookEditor::perform(NotebookCommand command, const std::vector<NotebookCellRow>& cells,
                             const std::optional<std::vector<NotebookCellRow>>& visible)
{
    // Selection moves skip folded cells through this list, while the operations below need the
    // full one, where neighbours are the notebook's real ones.
    const std::vector<NotebookCellRow>& walked = visible ? *visible : cells;
    switch (command) {
    case NotebookCommand::selectPrevious:
    case NotebookCommand::selectNext:
        setSelectedId(neighbourCellId(selectedId_, command == NotebookCommand::selectNext ? 1 : -1, walked));
        setPendingDelete(false);
        return;
    case NotebookCommand::edit:
        if (selectedId_)
            setEditingId(selectedId_);
        return;
    case NotebookCommand::leave:
        // The lambda copies the list, since the caller's reference may be gone when the task
        // resumes.
        startTask([this, cells] { return leave(cells); });
        return;
    case NotebookCommand::run:
    case NotebookCommand::runAndNext:
        startTask([this, command, cells, walked] { return run(command, cells, walked); });
        return;
    case NotebookCommand::insertAbove:
    case NotebookCommand::insertBelow:
    case NotebookCommand::deleteCell:
    case NotebookCommand::moveUp:
    case NotebookCommand::moveDown:
        break;
    }
    // Built before the selection moves below, because it reads selectedId_ to know its target.
    std::optional<CellOpRequest> op = cellOpForCommand(command, selectedId_, cells);
    if (!op)
        return;
    if (command == NotebookCommand::deleteCell) {
        // Selects the cell after the deleted one, or the one before when it was last. With a, b, c
        // and c selected, offset 1 is clamped to c itself, so offset -1 gives b. A sole cell stays
        // selected until reconcile sees it gone.
        std::optional<QString> next = neighbourCellId(selectedId_, 1, cells);
        if (next == selectedId_)
            next = neighbourCellId(selectedId_, -1, cells);
        setSelectedId(next);
        setPendingDelete(false);
    }
    startTask([this, op = std::move(*op)] { return submitChange(op); });
}

QString NotebookEditor::text(const NotebookCellRow& cell) const
{
    const auto found = drafts_.find(cell.id);
    return found == drafts_.end() ? cell.source : found->second;
}

// Every operation sent to the backend passes through here, so the notice reflects the latest one
// to finish: a failure sets it, a success clears it. The operations are copied into the send
// because noticeFor needs them afterwards.
QCoro::Task<std::optional<QStringList>> NotebookEditor::submit(std::vector<CellOpRequest> ops)
{
    QStringList written;
    std::exception_ptr failure;
    // The exception is stored in failure instead of thrown, so the notice can be set after the
    // await.
    co_await Bound(this)(keepingFailure(sendInto(send_, assetId_, ops, written), failure));
    if (failure) {
        setNotice(noticeFor(failure, ops));
        co_return std::nullopt;
    }
    setNotice(std::nullopt);
    co_return written;
}

// Rethrows the stored exception to sort it by type. Only a 409 with the code "conflict" names a
// cell, taken from the first operation. Other server errors show the payload's message, else the
// server message, else refusedMessage; whatever did not come from the server as an error counts as
// unsaved.
NotebookEditor::Notice NotebookEditor::noticeFor(const std::exception_ptr& error, const std::vector<CellOpRequest>& ops)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        if (e.kind() != APIError::Kind::serverError)
            return {unsavedMessage, std::nullopt};
        const std::optional<ServerErrorPayload>& payload = e.payload();
        if (e.statusCode() == 409 && payload && payload->code == QStringLiteral("conflict"))
            return {conflictMessage, ops.empty() ? std::nullopt : ops.front().id};
        if (payload && payload->message)
            return {*payload->message, std::nullopt};
        return {e.serverMessage().value_or(refusedMessage), std::nullopt};
    } catch (...) {
        return {unsavedMessage, std::nullopt};
    }
}

QCoro::Task<void> NotebookEditor::submitChange(CellOpRequest op)
{
    // Read before op is moved into the list, after which its fields can no longer be relied on.
    const bool inserting = op.op == QLatin1String("insert");
    std::vector<CellOpRequest> ops{std::move(op)};
    const std::optional<QStringList> written = co_await submit(std::move(ops));
    if (!inserting || !written || written->isEmpty())
        co_return;
    // The row may not have arrived yet, and a reconcile without it drops the selection made below.
    // This member outlasts that, so the cell is selected again and opened once its row is there.
    editWhenArrives_ = written->front();
    setSelectedId(written->front());
    setPendingDelete(false);
}

QCoro::Task<void> NotebookEditor::saveDraft(QString cellId, qint64 revision, QString draft)
{
    if (saveAfterSender(cellId))
        co_return;
    // Set before sending, because the saved row may arrive through reconcile while the answer is
    // still awaited.
    setAwaitedRevision(cellId, nextRevision(revision));
    std::vector<CellOpRequest> ops{updateOf(cellId, revision, draft)};
    const std::optional<QStringList> written = co_await submit(std::move(ops));
    if (written) {
        // Typing on before sync brings the saved row goes on from what was saved.
        if (drafts_.contains(cellId)) {
            draftBases_[cellId] = nextRevision(revision);
            journalDrafts();
        }
        co_return;
    }
    // Nothing was saved, so no row is to confirm this draft. Left in place, the awaited revision
    // could let another device's change remove the text that failed to save. Editing reopens with
    // the draft still held.
    setAwaitedRevision(cellId, std::nullopt);
    setEditingId(cellId);
}

bool NotebookEditor::saveAfterSender(const QString& cellId)
{
    const QString key = DraftJournal::notebookCellsKey(assetId_);
    if (!journal_ || !journal_->isClaimed(key))
        return false;
    // Only the first waiting cell registers the callback; later ones just join the set, so one
    // release serves them together and a cell saved twice meanwhile is sent once.
    if (awaitingRelease_.insert(cellId).second && awaitingRelease_.size() == 1) {
        journal_->whenReleased(key, this, [this] {
            // Comes first, since it moves the bases past what the sender saved and takes cells
            // whose text was already sent out of the set.
            followSender();
            // The set is emptied before the saves start, so a save that has to wait again can
            // register anew.
            for (const QString& id : std::exchange(awaitingRelease_, {})) {
                const std::optional<QString> text = draft(id);
                const auto base = draftBases_.find(id);
                if (!text || base == draftBases_.end())
                    continue;
                detach(this, [this, id, revision = base->second, text = *text](Bound bound) -> QCoro::Task<void> {
                    co_await bound(saveDraft(id, revision, text));
                }, QStringLiteral("NotebookEditor"));
            }
        });
    }
    return true;
}

QCoro::Task<void> NotebookEditor::leave(std::vector<NotebookCellRow> cells)
{
    if (!editingId_)
        co_return;
    const QString id = *editingId_;
    // Cleared before saving, because reconcile keeps the draft of a cell being edited even when
    // its awaited revision has arrived. saveDraft sets it again on failure.
    setEditingId(std::nullopt);
    const NotebookCellRow* cell = findCell(cells, id);
    if (!cell)
        co_return;
    const std::optional<QString> text = draft(id);
    if (!text)
        co_return;
    // Typing that ended where it began needs no save and would only raise the revision.
    if (*text == cell->source) {
        removeDraft(id);
        co_return;
    }
    const auto base = draftBases_.find(id);
    // Uses the revision the typing began over, not the row's current one, so a change made
    // elsewhere in between is refused as a conflict.
    co_await saveDraft(id, base == draftBases_.end() ? cell->revision : base->second, *text);
}

QCoro::Task<void> NotebookEditor::run(NotebookCommand command, std::vector<NotebookCellRow> cells,
                                      std::vector<NotebookCellRow> visible)
{
    // Taken before leave, which clears editingId_. The edited cell wins over the selected one.
    const std::optional<QString> target = editingId_ ? editingId_ : selectedId_;
    co_await leave(cells);
    const NotebookCellRow* cell = findCell(cells, target);
    if (cell && cell->executable && runCell_)
        runCell_(cell->id);
    if (command == NotebookCommand::runAndNext) {
        // Counts from the target rather than from selectedId_, which may have changed during the
        // await. On the last visible cell the clamp keeps the target selected.
        setSelectedId(neighbourCellId(target, 1, visible));
        setPendingDelete(false);
    }
}

void NotebookEditor::runEverything(bool restart)
{
    if (runEverything_)
        runEverything_(restart);
}

QCoro::Task<void> NotebookEditor::insert(QString afterId, QString kind, QString source)
{
    CellOpRequest op;
    op.op = QStringLiteral("insert");
    op.afterId = std::optional<QString>(std::move(afterId));
    op.kind = std::move(kind);
    op.source = std::move(source);
    std::vector<CellOpRequest> ops{std::move(op)};
    const std::optional<QStringList> written = co_await submit(std::move(ops));
    if (!written || written->isEmpty())
        co_return;
    setSelectedId(written->front());
    setPendingDelete(false);
}

// The operation carries no revision, and its result is not needed: submit already shows a failure
// as the notice.
QCoro::Task<void> NotebookEditor::setCollapsed(QString cellId, std::optional<QString> collapsed)
{
    CellOpRequest op;
    op.op = QStringLiteral("view");
    op.id = std::move(cellId);
    op.collapsed = std::move(collapsed);
    std::vector<CellOpRequest> ops{std::move(op)};
    co_await submit(std::move(ops));
}

QCoro::Task<void> NotebookEditor::saveMine(QString cellId, std::vector<NotebookCellRow> cells)
{
    const NotebookCellRow* cell = findCell(cells, cellId);
    const std::optional<QString> text = draft(cellId);
    if (!cell || !text)
        co_return;
    setEditingId(std::nullopt);
    // Sends the current row's revision instead of the draft's base; that is what lets the text
    // replace the newer one. With a base of 3 and a row at 5, leave would send 3 and be refused,
    // while this sends 5.
    co_await saveDraft(cellId, cell->revision, *text);
}

void NotebookEditor::discardEdit(const QString& cellId)
{
    removeDraft(cellId);
    // A leftover awaited revision would make reconcile remove a later draft of this cell as if it
    // had been confirmed.
    setAwaitedRevision(cellId, std::nullopt);
    if (editingId_ == cellId)
        setEditingId(std::nullopt);
    setNotice(std::nullopt);
}

void NotebookEditor::toggleFold(const QString& cellId)
{
    // Works on a copy, so that setFolded can compare it with the held set and announce the change.
    std::set<QString> folded = folded_;
    if (!folded.erase(cellId))
        folded.insert(cellId);
    setFolded(std::move(folded));
}

void NotebookEditor::reconcile(const std::vector<NotebookCellRow>& cells)
{
    // Runs first, so that restored drafts and the edit they open go through the checks below like
    // others.
    restoreJournaledDrafts(cells);
    // Iterates over a copy, because setAwaitedRevision erases from the member inside the loop.
    const std::map<QString, qint64> awaited = awaitedRevisions_;
    for (const auto& [id, revision] : awaited) {
        const NotebookCellRow* cell = findCell(cells, id);
        // The draft stays while the row is older than the awaited revision or the cell is being
        // edited. With 5 awaited, a row at 4 keeps it and a row at 5 or later drops it; a deleted
        // cell drops it even during an edit.
        if (cell && (cell->revision < revision || editingId_ == id))
            continue;
        setAwaitedRevision(id, std::nullopt);
        removeDraft(id);
    }
    if (editWhenArrives_ && findCell(cells, editWhenArrives_)) {
        const QString id = *editWhenArrives_;
        editWhenArrives_.reset();
        setSelectedId(id);
        setEditingId(id);
    }
    if (selectedId_ && !findCell(cells, selectedId_))
        setSelectedId(std::nullopt);
    if (editingId_ && !findCell(cells, editingId_))
        setEditingId(std::nullopt);
}

std::optional<QString> NotebookEditor::neighbourCellId(const std::optional<QString>& id, int offset,
                                                       const std::vector<NotebookCellRow>& cells)
{
    if (cells.empty())
        return std::nullopt;
    const NotebookCellRow* cell = findCell(cells, id);
    if (!cell)
        return cells.front().id;
    const qint64 last = qint64(cells.size()) - 1;
    // Signed arithmetic lets offset -1 from the first cell give -1, which is clamped to 0 instead
    // of wrapping round.
    const qint64 position = std::clamp(qint64(cell - cells.data()) + offset, qint64(0), last);
    return cells[std::size_t(position)].id;
}

std::optional<int> NotebookEditor::markdownHeadingLevel(QStringView line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // The size check precedes the index, so a line of hashes alone is not read past its end. "##
    // Data" gives 2, while "##", "##Data" and seven hashes give none.
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || line[hashes] != u' ')
        return std::nullopt;
    return int(hashes);
}

std::optional<int> NotebookEditor::headingLevel(const NotebookCellRow& cell)
{
    if (cell.kind != QLatin1String("markdown"))
        return std::nullopt;
    const std::optional<QStringView> line = firstNonEmptyLine(cell.source);
    return line ? markdownHeadingLevel(*line) : std::nullopt;
}

// Walks the cells once, hiding what follows a folded heading until a heading of the same or a
// higher rank, meaning an equal or smaller level. Folded level 1, code, level 2, level 1 gives two
// visible cells, the first with a hiddenCount of 2. A folded heading inside a hidden section has
// no effect of its own.
std::vector<NotebookEditor::VisibleCell> NotebookEditor::visibleCells(const std::vector<NotebookCellRow>& cells,
                                                                      const std::set<QString>& folded)
{
    std::vector<VisibleCell> visible;
    bool showing = true;
    int foldLevel = 0;
    for (const NotebookCellRow& cell : cells) {
        const std::optional<int> level = headingLevel(cell);
        if (showing || (level && *level <= foldLevel)) {
            visible.push_back(VisibleCell{cell, 0});
            showing = true;
            if (level && folded.contains(cell.id)) {
                foldLevel = *level;
                showing = false;
            }
            continue;
        }
        // The list is not empty here: showing starts true, so the first cell is always added
        // before one can be hidden.
        ++visible.back().hiddenCount;
    }
    return visible;
}

std::vector<OutlineEntry> NotebookEditor::outlineEntries(const std::vector<NotebookCellRow>& cells)
{
    std::vector<OutlineEntry> entries;
    for (const NotebookCellRow& cell : cells) {
        if (cell.kind != QLatin1String("markdown"))
            continue;
        const std::vector<NotebookBlocks::MarkdownPart> parts = NotebookBlocks::markdownParts(cell.source);
        // Each prose part gives at most one entry, from its first non-empty line. The index counts
        // the other parts too, so the third part of cell "c1" gets the id "c1#2", unique within
        // the cell.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const QString* prose = std::get_if<QString>(&parts[i].value);
            if (!prose)
                continue;
            const std::optional<QStringView> line = firstNonEmptyLine(*prose);
            const std::optional<int> level = line ? markdownHeadingLevel(*line) : std::nullopt;
            if (!level)
                continue;
            // Drops the hashes and then the blanks: "## Data" becomes "Data". A line of "# " has a
            // level but an empty title, and is left out.
            const QString title = trimmedOfSpacesAndTabs(line->mid(*level)).toString();
            if (!title.isEmpty())
                entries.push_back(OutlineEntry{cell.id, cell.id + u'#' + QString::number(i), *level, title});
        }
    }
    return entries;
}

} // namespace keldra
