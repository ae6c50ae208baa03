// Notes: editing, saving and merging, their journal against a crash, the creation of text notes made
// here, and the flush that sends what is still unsent when the screen is left or the program quits.

#include "memories/MemoryDetailViewModel.h"

#include "app/QuitFlush.h"
#include "auth/SharedResult.h"
#include "core/Detached.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace keldra {

namespace {

const QString notesTag = QStringLiteral("MemoryDetailViewModel.notes");
const QString noteCreationFailedMessage =
    QStringLiteral("Couldn't create this note yet. What you type is kept here and saved as soon as it can be.");
const QString notesConflictMessage =
    QStringLiteral("This note was also changed on another device. The text here will replace it.");
const QString namelessNoteTitle = QStringLiteral("Untitled note");

constexpr auto savePollInterval = std::chrono::milliseconds(100);
constexpr int savePollLimit = 50;
constexpr auto defaultCreationRetryDelay = std::chrono::seconds(30);

std::exception_ptr missingNoteService()
{
    return std::make_exception_ptr(std::runtime_error("No backend to reach"));
}

QCoro::Task<void> sendNotesText(std::shared_ptr<NoteSyncing> service, QString id, QString text)
{
    if (!service)
        std::rethrow_exception(missingNoteService());
    auto saving = service->setMemoryNotes(std::move(id), std::move(text));
    co_await std::move(saving);
}

QCoro::Task<void> createNoteOnBackend(std::shared_ptr<NoteSyncing> service, QString id)
{
    if (!service)
        std::rethrow_exception(missingNoteService());
    auto creating = service->createTextNote(std::move(id));
    co_await std::move(creating);
}

QCoro::Task<void> askForNoteName(std::shared_ptr<NoteSyncing> service, QString id, TextNoteNaming& naming)
{
    if (!service)
        std::rethrow_exception(missingNoteService());
    auto request = service->nameTextNote(std::move(id));
    naming = co_await std::move(request);
}

// After a creation that came late: the notes typed meanwhile go out, then the screen follows the
// memory anew (or runs the refresh it asked for instead).
QCoro::Task<void> saveAfterLateCreation(MemoryDetailViewModel& model)
{
    const Bound bound(&model);
    auto saving = model.saveNotes();
    co_await bound(std::move(saving));
    auto refreshing = model.lateCreationRefresh() ? model.lateCreationRefresh()() : model.load();
    co_await bound(std::move(refreshing));
}

} // namespace

// Callers of ensureNoteCreated() that arrive while an attempt runs wait for its result.
struct MemoryDetailViewModel::NoteCreationAttempt {
    SharedResult<bool> result;

    static QCoro::Task<bool> outcome(std::shared_ptr<NoteCreationAttempt> attempt)
    {
        co_return co_await attempt->result.wait();
    }
};

namespace {

// Settles an attempt whose runner ended early (its model went away), so that nobody waits forever.
struct CreationSettler {
    std::shared_ptr<MemoryDetailViewModel::NoteCreationAttempt> attempt;

    ~CreationSettler()
    {
        if (attempt->result.finished())
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [attempt = attempt] {
            if (!attempt->result.finished())
                attempt->result.succeed(false);
        });
    }
};

} // namespace

void MemoryDetailViewModel::setNotesText(QString text)
{
    EditedText edited = notes_;
    edited.local = std::move(text);
    setNotes(std::move(edited));
    flushOnQuit();
}

// Unsent notes are sent before the program ends, even when the screen never got to flush them.
void MemoryDetailViewModel::flushOnQuit()
{
    if (!quitFlush_) {
        quitFlush_ = QuitFlush::shared().add([this, owned = Bound(this)] {
            return whileOwned(owned, [this](Bound bound) -> QCoro::Task<void> { co_await bound(sendUnsentNotes()); });
        });
    }
}

QCoro::Task<void> MemoryDetailViewModel::saveNotes()
{
    if (notes_.local == notes_.base || isSavingNotes_ || heldElsewhere())
        co_return;
    setIsSavingNotes(true);
    auto creating = ensureNoteCreated();
    if (!co_await Bound(this)(std::move(creating))) {
        // The text stays here; the creation's own retry saves it.
        setIsSavingNotes(false);
        co_return;
    }
    // Edits made while a request runs differ from the base it leaves, so they go out right after it:
    // nothing typed during a slow save waits for another edit to be sent.
    while (notes_.local != notes_.base) {
        const QString sent = notes_.local;
        std::exception_ptr failure;
        auto sending = sendNotesText(noteService_, memoryId_, sent);
        co_await Bound(this)(keepingFailure(std::move(sending), failure));
        if (failure) {
            setNotesSaveFailed(true);
            break;
        }
        EditedText edited = notes_;
        edited.advanceBase(sent, clock_->now());
        setNotes(std::move(edited));
        setNotesSaveFailed(false);
        setNotesSyncMessage(std::nullopt);
    }
    setIsSavingNotes(false);
}

void MemoryDetailViewModel::journalNotes() const
{
    if (!database_)
        return;
    const QString key = DraftJournal::memoryNotesKey(memoryId_);
    if (notes_.local != notes_.base)
        database_->drafts()->write(key, {notes_.local, notes_.base});
    else if (notesClaimed_ || !database_->drafts()->isClaimed(key))
        database_->drafts()->remove(key);
}

void MemoryDetailViewModel::journalCreation() const
{
    if (!database_)
        return;
    const QString key = DraftJournal::textNoteCreationKey(memoryId_);
    if (creation_.kind == NoteCreation::Kind::pending || creation_.kind == NoteCreation::Kind::failed)
        database_->drafts()->write(key, {QString(), QString()});
    else if (creation_.kind == NoteCreation::Kind::created)
        database_->drafts()->remove(key);
}

void MemoryDetailViewModel::restoreDraftNotes()
{
    // Text typed here since the model opened is newer than anything the journal holds.
    if (!database_ || notes_.local != notes_.base)
        return;
    const QString key = DraftJournal::memoryNotesKey(memoryId_);
    const std::optional<DraftJournal::Draft> draft = database_->drafts()->read(key);
    if (!draft || draft->text == notes_.local)
        return;
    // One taker sends the entry: another model of the memory, or the start's recovery, may hold it.
    // Held elsewhere, the entry is still taken up, so that typing here builds on it; this model
    // sends it only once the holder lets go, and only what the holder did not send.
    notesClaimed_ = database_->drafts()->claim(key);
    if (!notesClaimed_)
        database_->drafts()->whenReleased(key, this, [this] { takeOverNotes(); });
    // The draft is laid over the server text it was typed on; a server text known already, if
    // it has moved on since, is merged in as any server change is.
    const bool serverKnown = detail_.has_value() || serverNotesFetched_;
    const QString server = notes_.base;
    EditedText restored;
    restored.base = draft->base;
    restored.local = draft->text;
    takenUpNotes_ = draft->text;
    setNotes(std::move(restored));
    if (serverKnown)
        mergeServerNotes(server);
    restoredNotesUnsent_ = notesClaimed_;
    flushOnQuit();
}

void MemoryDetailViewModel::takeOverNotes()
{
    if (!database_ || notesClaimed_)
        return;
    const QString key = DraftJournal::memoryNotesKey(memoryId_);
    if (notes_.local == notes_.base) {
        restoreDraftNotes();
    } else if (!database_->drafts()->claim(key)) {
        database_->drafts()->whenReleased(key, this, [this] { takeOverNotes(); });
        return;
    } else {
        notesClaimed_ = true;
        // The holder settled the entry, which held these very notes: the backend has them.
        if (!database_->drafts()->read(key) && notes_.local == takenUpNotes_) {
            EditedText saved = notes_;
            saved.advanceBase(notes_.local, clock_->now());
            setNotes(std::move(saved));
            return;
        }
        restoredNotesUnsent_ = true;
    }
    // Shown already, the server's notes were merged in: what is left goes now.
    if (!isLoading_ || detail_)
        sendRestoredNotes();
}

bool MemoryDetailViewModel::heldElsewhere() const
{
    return database_ && !notesClaimed_ && database_->drafts()->isClaimed(DraftJournal::memoryNotesKey(memoryId_));
}

void MemoryDetailViewModel::releaseNotesClaim()
{
    if (std::exchange(notesClaimed_, false) && database_)
        database_->drafts()->release(DraftJournal::memoryNotesKey(memoryId_));
}

void MemoryDetailViewModel::sendRestoredNotes()
{
    if (!std::exchange(restoredNotesUnsent_, false) || notes_.local == notes_.base)
        return;
    detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(sendUnsentNotes()); }, notesTag);
}

QCoro::Task<void> MemoryDetailViewModel::sendUnsentNotes()
{
    for (int polls = 0; isSavingNotes_ && polls < savePollLimit; ++polls) {
        auto waiting = sleep_(savePollInterval, {});
        co_await Bound(this)(std::move(waiting));
    }
    auto saving = saveNotes();
    co_await Bound(this)(std::move(saving));
}

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::flushNotes()
{
    // Every memory's unsent notes go out; only a text note is then named.
    auto sending = sendUnsentNotes();
    co_await Bound(this)(std::move(sending));
    if (!isTextNote() || notes_.base != notes_.local || !shouldNameNote(displayTitle(), notes_.local))
        co_return std::nullopt;
    TextNoteNaming naming;
    std::exception_ptr failure;
    auto asking = askForNoteName(noteService_, memoryId_, naming);
    co_await Bound(this)(keepingFailure(std::move(asking), failure));
    if (failure || !naming.named)
        co_return std::nullopt;
    setGivenTitle(naming.title);
    co_return naming.title;
}

void MemoryDetailViewModel::editNotes(QString text)
{
    EditedText edited = notes_;
    edited.advanceBase(std::move(text), clock_->now());
    setNotes(std::move(edited));
}

void MemoryDetailViewModel::mergeServerNotes(QString text)
{
    EditedText edited = notes_;
    const EditedText::AbsorbOutcome outcome = edited.absorb(text, clock_->now());
    if (outcome == EditedText::AbsorbOutcome::ignored)
        return;
    setNotes(std::move(edited));
    if (outcome == EditedText::AbsorbOutcome::merged)
        setNotesSyncMessage(std::nullopt);
    else if (outcome == EditedText::AbsorbOutcome::conflict)
        setNotesSyncMessage(notesConflictMessage);
}

QCoro::Task<bool> MemoryDetailViewModel::ensureNoteCreated()
{
    if (creation_.kind == NoteCreation::Kind::notNeeded || creation_.kind == NoteCreation::Kind::created)
        co_return true;
    if (const std::shared_ptr<NoteCreationAttempt> running = creationTask_) {
        auto joining = NoteCreationAttempt::outcome(running);
        co_return co_await Bound(this)(std::move(joining));
    }

    const auto attempt = std::make_shared<NoteCreationAttempt>();
    setCreationTask(attempt);
    const CreationSettler settler{attempt};
    std::exception_ptr failure;
    auto creating = createNoteOnBackend(noteService_, memoryId_);
    co_await Bound(this)(keepingFailure(std::move(creating), failure));
    if (!failure) {
        setCreation(NoteCreation::created());
        if (creationRetryTask_)
            creationRetryTask_->request_stop();
        setCreationRetryTask(nullptr);
        setCreationRetryAttempt(0);
    } else {
        setCreation(NoteCreation::failed(noteCreationFailedMessage));
        scheduleCreationRetry();
    }
    if (creationTask_ == attempt)
        setCreationTask(nullptr);
    attempt->result.succeed(!failure);
    co_return !failure;
}

QCoro::Task<void> MemoryDetailViewModel::retryNoteCreation()
{
    if (creation_.kind != NoteCreation::Kind::failed)
        co_return;
    auto creating = ensureNoteCreated();
    if (!co_await Bound(this)(std::move(creating)))
        co_return;
    auto saving = saveAfterLateCreation(*this);
    co_await std::move(saving);
}

bool MemoryDetailViewModel::shouldNameNote(const QString& title, const QString& text)
{
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty() && trimmedTitle.compare(namelessNoteTitle, Qt::CaseInsensitive) != 0)
        return false;
    return !text.trimmed().isEmpty();
}

void MemoryDetailViewModel::scheduleCreationRetry()
{
    if (creationRetryTask_)
        return;
    const std::chrono::milliseconds delay =
        creationRetryDelays_.empty()
            ? std::chrono::milliseconds(defaultCreationRetryDelay)
            : creationRetryDelays_[std::min<std::size_t>(creationRetryAttempt_, creationRetryDelays_.size() - 1)];
    setCreationRetryAttempt(creationRetryAttempt_ + 1);
    const auto task = std::make_shared<std::stop_source>();
    setCreationRetryTask(task);
    detach(this, [this, task, delay, sleep = sleep_](Bound bound) -> QCoro::Task<void> {
        auto sleeping = sleep(delay, task->get_token());
        co_await bound(std::move(sleeping));
        if (task->stop_requested() || creation_.kind != NoteCreation::Kind::failed)
            co_return;
        // A failure of this attempt may schedule the next retry.
        if (creationRetryTask_ == task)
            setCreationRetryTask(nullptr);
        auto creating = ensureNoteCreated();
        if (!co_await bound(std::move(creating)))
            co_return;
        auto saving = saveAfterLateCreation(*this);
        co_await bound(std::move(saving));
    }, notesTag);
}

} // namespace keldra
