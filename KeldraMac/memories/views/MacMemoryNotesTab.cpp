/*
 * Shows a memory's notes in an editor and carries each edit to the model and on to a delayed save.
 * An edit goes from the editor into the tab state, then to the session's model, and restarts the
 * screen's save timer; the timer coming due, the tab being left or the tab being destroyed sends
 * what is waiting. Text arriving in the tab state from elsewhere goes the other way, into the
 * editor, without counting as an edit. Dictation and improvement feed the same text and are kept
 * apart: an improvement or a recording stops dictation. All visible state is recomputed in
 * refresh(), which the model, screen and account signals lead to.
 */
#include "memories/views/MacMemoryNotesTab.h"

#include "app/AccountState.h"
#include "app/MacViewEnvironment.h"
#include "core/Detached.h"
#include "documents/MacEditorCommandRouter.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "documents/views/MacRichTextEditor.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryParticipantsBox.h"
#include "memories/views/MacMemoryScreenState.h"
#include "speech/views/DictationInserter.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The tag handed to each piece of detached work started by this tab.
const QString notesTabTag = QStringLiteral("memory-notes");

QToolButton* notesTabButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(Fonts::system(12, QFont::Medium));
    button->setIconSize(QSize(12, 12));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Sets the text colour and then the ButtonText role as well, which is the role a tool button's
// text uses. The palette is read after the first call so that its change is kept.
void notesTabTint(QWidget& widget, const QColor& colour)
{
    Labels::setTextColor(widget, colour);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

// The line gets its colour later: applyColors() finds it by this object name and sets the Window
// role that autoFillBackground paints with. A changed name would leave it uncoloured.
QWidget* notesTabDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("memory-notes-divider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    return line;
}

// Gathers the editor's starting state. Editable and active are only first values here, and
// refresh() and the router's signal keep them up to date afterwards. The environment may be null,
// in which case the editor does not ask for focus.
MacRichTextEditor::Options notesTabEditorOptions(MemoryDetailViewModel& model, MemoryTabState& state,
                                                const MacViewEnvironment* environment)
{
    MacRichTextEditor::Options options;
    options.isEditable = !model.isImprovingNotes();
    options.isActive = state.editorCommands().isActive();
    options.commandRouter = &state.editorCommands();
    options.topInset = 12;
    options.accessibleName = MacMemoryNotesTab::tr("Notes");
    // A text note just created takes the caret.
    options.focusOnAppear = environment && environment->account.pendingTextNoteIds().contains(model.memoryId());
    return options;
}

// The improvement's answer, kept where the awaiting work can read it.
QCoro::Task<void> notesTabImproved(MemoryDetailViewModel& model, QString text, std::optional<QString>& improved)
{
    improved = co_await model.improveNotes(std::move(text));
}

} // namespace

// The model, state and screen are kept by reference and are used as late as the destructor, so
// they must outlive the tab. Members are initialised in the order the class declares them, so
// header_ and creationRow_ have to be declared before the widgets that take them as parent.
MacMemoryNotesTab::MacMemoryNotesTab(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryScreenState& screen,
                                     const MacViewEnvironment* environment, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(state)
    , screen_(screen)
    , environment_(environment)
    , column_(new QVBoxLayout(this))
    , header_(new QWidget(this))
    , headerRow_(new QHBoxLayout(header_))
    , dictateButton_(notesTabButton(QStringLiteral("dictate-note"), header_))
    , improveButton_(notesTabButton(QStringLiteral("improve-notes"), header_))
    , notSaved_(Labels::plainText(QStringLiteral("memory-notes-not-saved"), Fonts::system(11, QFont::Medium), header_))
    , creationRow_(new QWidget(this))
    , creationMessage_(Labels::plainText(QStringLiteral("memory-notes-creation-message"), Fonts::system(12), creationRow_))
    , improvedBar_(new QWidget(this))
    , statusLine_(Labels::plainText(QStringLiteral("memory-notes-status"), Fonts::system(12), this))
    , editor_(new MacRichTextEditor(state.localNotesText(), notesTabEditorOptions(model, state, environment), this))
    , saveAction_(new QAction(tr("Save note"), this))
{
    setObjectName(QStringLiteral("memory-notes-tab"));

    // Header row.
    header_->setObjectName(QStringLiteral("memory-notes-header"));
    header_->setAutoFillBackground(true);
    headerRow_->setContentsMargins(24, 6, 24, 6);
    headerRow_->setSpacing(12);
    headerRow_->addWidget(dictateButton_);
    // The spinner is not kept in a member; refreshImprove() looks it up under the header by its
    // object name, so the two names must match.
    auto* improving = new ProgressSpinner(Palette::accent(), header_, 10);
    improving->setObjectName(QStringLiteral("memory-notes-improving"));
    improving->hide();
    headerRow_->addWidget(improving);
    headerRow_->addWidget(improveButton_);
    notSaved_->setText(tr("Not saved"));
    notSaved_->setToolTip(tr("Keldra didn't get your last change. It is sent again with your next edit."));
    headerRow_->addWidget(notSaved_);
    headerRow_->addSpacing(12);
    // The stretch pushes what follows to the far end of the row, which is the formatting toolbar
    // that addToolbar() appends later.
    headerRow_->addStretch(1);
    improveButton_->setToolTip(
        tr("Tidy the wording and structure of this note. It keeps every fact, and one Undo puts it back."));
    connect(dictateButton_, &QAbstractButton::clicked, this, &MacMemoryNotesTab::toggleDictation);
    connect(improveButton_, &QAbstractButton::clicked, this, &MacMemoryNotesTab::improveNote);

    // Failed creation.
    creationRow_->setObjectName(QStringLiteral("memory-notes-creation-failed"));
    auto* creation = new QHBoxLayout(creationRow_);
    creation->setContentsMargins(24, 8, 24, 0);
    creation->setSpacing(8);
    auto* creationSymbol = new QLabel(creationRow_);
    creationSymbol->setObjectName(QStringLiteral("memory-notes-creation-symbol"));
    creation->addWidget(creationSymbol);
    creation->addWidget(creationMessage_);
    auto* retry = notesTabButton(QStringLiteral("retry-create-note"), creationRow_);
    retry->setText(tr("Retry"));
    creation->addWidget(retry);
    creation->addStretch(1);
    connect(retry, &QAbstractButton::clicked, this, &MacMemoryNotesTab::retryCreationTapped);

    // The improved bar.
    improvedBar_->setObjectName(QStringLiteral("memory-notes-improved-bar"));
    auto* improved = new QHBoxLayout(improvedBar_);
    improved->setContentsMargins(24, 8, 24, 0);
    improved->setSpacing(8);
    auto* improvedSymbol = new QLabel(improvedBar_);
    improvedSymbol->setObjectName(QStringLiteral("memory-notes-improved-symbol"));
    improved->addWidget(improvedSymbol);
    auto* improvedText = Labels::plainText(QStringLiteral("memory-notes-improved-text"), Fonts::system(12, QFont::Medium),
                                           improvedBar_);
    improvedText->setText(tr("Improved"));
    improved->addWidget(improvedText);
    auto* undo = notesTabButton(QStringLiteral("memory-notes-undo-improvement"), improvedBar_);
    undo->setText(tr("Undo"));
    improved->addWidget(undo);
    improved->addStretch(1);
    connect(undo, &QAbstractButton::clicked, this, &MacMemoryNotesTab::undoImprovedNote);

    statusLine_->setWordWrap(true);
    statusLine_->setContentsMargins(24, 8, 24, 0);

    editor_->setObjectName(QStringLiteral("memory-notes-editor"));
    // The caret starts after the existing text. This and the initial text come before
    // markdownChanged is connected below, so opening a note cannot start a save.
    editor_->moveCursor(QTextCursor::End);

    // The invisible Command-S of a text note.
    saveAction_->setShortcut(QKeySequence::Save);
    // The shortcut works only while focus is in this tab or one of its children, so another part
    // of the window does not trigger this save.
    saveAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(saveAction_);
    connect(saveAction_, &QAction::triggered, this, &MacMemoryNotesTab::saveNote);
    // The timer belongs to the screen state, not to the tab, so a waiting save is still known
    // there when the tab goes away. That is why the destructor has to deal with it.
    connect(&screen_.notesSave, &TypingSaveTimer::due, this, &MacMemoryNotesTab::saveWhenDue);

    // This row is kept as a layout of its own so that rebuildParticipants() can swap the box
    // without disturbing the rest of the column.
    participantsRow_ = new QHBoxLayout;
    participantsRow_->setContentsMargins(24, 12, 24, 8);
    rebuildParticipants();

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addWidget(notesTabDivider(this));
    column_->addWidget(creationRow_);
    column_->addWidget(improvedBar_);
    column_->addWidget(statusLine_);
    column_->addLayout(participantsRow_);
    column_->addWidget(editor_, 1);
    addToolbar();

    connect(editor_, &MacRichTextEditor::markdownChanged, this, &MacMemoryNotesTab::editorChanged);
    connect(&state_, &MemoryTabState::localNotesTextChanged, this, &MacMemoryNotesTab::stateTextChanged);
    // When the router turns inactive, dictation stops, since its words go only to an editor the
    // router reaches. The editor then takes over the same active state.
    connect(&state_.editorCommands(), &MacEditorCommandRouter::isActiveChanged, this, [this] {
        if (!state_.editorCommands().isActive())
            screen_.dictation.stop();
        editor_->setActive(state_.editorCommands().isActive());
    });
    connect(&screen_, &MacMemoryScreenState::showsImprovedBarChanged, this, &MacMemoryNotesTab::refresh);
    connect(&screen_.dictation, &Dictation::stateChanged, this, &MacMemoryNotesTab::refresh);
    // Each of these can change what is visible, and refresh() recomputes it all, so a new model
    // signal that affects the tab only needs adding to this list.
    for (auto signal : {&MemoryDetailViewModel::notesChanged, &MemoryDetailViewModel::notesSaveFailedChanged,
                        &MemoryDetailViewModel::notesSyncMessageChanged, &MemoryDetailViewModel::creationChanged,
                        &MemoryDetailViewModel::improveNotesMessageChanged, &MemoryDetailViewModel::detailChanged,
                        &MemoryDetailViewModel::knownTextNoteChanged})
        connect(&model_, signal, this, &MacMemoryNotesTab::refresh);
    // The editor is read-only during an improvement, and dictated words would also change the text
    // the answer is compared with, so dictation ends as soon as one starts.
    connect(&model_, &MemoryDetailViewModel::isImprovingNotesChanged, this, [this] {
        if (model_.isImprovingNotes())
            screen_.dictation.stop();
        refresh();
    });
    // Without an environment there is no account to follow, and isRecording() then stays false.
    if (environment_) {
        connect(&environment_->account, &AccountState::isRecordingChanged, this, [this] {
            if (isRecording())
                screen_.dictation.stop();
            refresh();
        });
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryNotesTab::applyColors);
    applyColors();
    refresh();
}

// Writes an edit whose delay has not yet run out, which would otherwise be lost with the tab.
// After leave() nothing is waiting unless another edit came in, so the same text is not saved
// twice.
MacMemoryNotesTab::~MacMemoryNotesTab()
{
    // Words have nowhere to go once the editor is gone.
    screen_.dictation.stop();
    if (cancelWaitingSave())
        saveNow();
}

bool MacMemoryNotesTab::isTextNote() const
{
    return model_.isTextNote();
}

// Without an environment the answer is no, so dictation is not held back by a recording.
bool MacMemoryNotesTab::isRecording() const
{
    return environment_ && environment_->account.isRecording();
}

// ---- Editing and saving ------------------------------------------------------------------------

void MacMemoryNotesTab::editorChanged(const QString& text)
{
    writingState_ = true;
    state_.setLocalNotesText(text);
    writingState_ = false;
    handleNoteEdit(text);
}

// Text that reaches the tab state from elsewhere (a merged server copy) is shown without being
// handed back as an edit; the editor replaces only what changed, as one undoable step.
void MacMemoryNotesTab::stateTextChanged()
{
    if (!writingState_)
        editor_->setMarkdownText(state_.localNotesText());
}

// Hides the improved bar, since an edit made after the improvement means that Undo would no longer
// simply take the improvement back. Without a session model the text stays in the tab state only
// and no save is scheduled.
void MacMemoryNotesTab::handleNoteEdit(const QString& text)
{
    screen_.setShowsImprovedBar(false);
    const std::shared_ptr<MemoryDetailViewModel> model = state_.viewModel();
    if (!model)
        return;
    model->setNotesText(text);
    // Each edit starts the wait again, so a run of quick keystrokes ends in one save after the
    // last of them rather than one per key.
    screen_.notesSave.edited(saveDelay);
}

// Runs when typing has paused for the save delay. The model is taken as a shared pointer and held
// by the work, so it lives until its save has finished.
void MacMemoryNotesTab::saveWhenDue()
{
    // The timer is stopped so that a later cancelWaitingSave() does not take this save for one
    // still to be done.
    screen_.notesSave.stop();
    // The session's model of this moment, which may not be the one of the edit.
    const std::shared_ptr<MemoryDetailViewModel> current = state_.viewModel();
    if (!current)
        return;
    emit notesSaveStarted();
    detach(this, [current](Bound) -> QCoro::Task<void> {
        auto saving = current->saveNotes();
        co_await std::move(saving);
    }, notesTabTag);
}

// Replaces the pause that the save timer waits with.
void MacMemoryNotesTab::setSleep(MemoryDetailViewModel::Sleep sleep)
{
    screen_.notesSave.setPause(std::move(sleep));
}

// Reports whether an edit was still unsaved, so that the caller can decide to write it. The answer
// must be read before stop(), which ends the waiting it asks about.
bool MacMemoryNotesTab::cancelWaitingSave()
{
    const bool waiting = screen_.notesSave.isWaiting();
    screen_.notesSave.stop();
    return waiting;
}

// Saves at once without looking at the timer, so callers first cancel the waiting save to avoid a
// second one. It does nothing when the session has no model.
void MacMemoryNotesTab::saveNow()
{
    const std::shared_ptr<MemoryDetailViewModel> model = state_.viewModel();
    if (!model)
        return;
    emit notesSaveStarted();
    // Not bound to the tab: the save goes on when the screen is gone.
    detach([model]() -> QCoro::Task<void> { co_await model->saveNotes(); }, notesTabTag);
}

// For a text note the request is sent even if nothing was waiting, while other memories save only
// when an edit was pending. For example, leaving a recording's notes untouched sends nothing, but
// leaving an untouched text note still emits saveNoteRequested.
void MacMemoryNotesTab::leave()
{
    // Dictation stops before the timer is read, so words that reached the note up to then count as
    // a waiting edit.
    screen_.dictation.stop();
    const bool waited = cancelWaitingSave();
    if (isTextNote())
        emit saveNoteRequested();
    else if (waited)
        saveNow();
}

// Answers the shortcut by asking the owner to save through the signal. The delayed save is dropped
// first because the requested one covers the same text. The action is also disabled for other
// memories, and the check here guards direct calls.
void MacMemoryNotesTab::saveNote()
{
    if (!isTextNote())
        return;
    cancelWaitingSave();
    emit saveNoteRequested();
}

// Unlike saveNow(), the waiting here is bound to the tab. The outcome is not read here; it shows
// through creationChanged and refresh().
void MacMemoryNotesTab::retryCreationTapped()
{
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto retrying = model_.retryNoteCreation();
        co_await bound(std::move(retrying));
    }, notesTabTag);
}

// ---- Dictation ---------------------------------------------------------------------------------

void MacMemoryNotesTab::toggleDictation()
{
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        Dictation& dictation = screen_.dictation;
        const Dictation::State::Kind kind = dictation.state().kind;
        // A start still in progress counts as running, so a second click during it calls it off
        // instead of starting again.
        if (kind == Dictation::State::Kind::starting || kind == Dictation::State::Kind::listening) {
            dictation.stop();
            co_return;
        }
        // Only an editor the router reaches takes the words; without one dictation ends off.
        Dictation::TargetFactory into;
        // If the router's active text belongs to another editor, or there is none, the factory
        // stays empty and no words can land in the wrong text.
        if (state_.editorCommands().activeTextView() == editor_->document()) {
            // The editor is held through a QPointer because the factory may be called after the
            // tab is gone; it then gives no target instead of using a dead widget.
            into = [editor = QPointer<QTextEdit>(editor_)]() -> std::unique_ptr<DictationTextTarget> {
                if (!editor)
                    return nullptr;
                return std::make_unique<DictationInserter>(editor.data());
            };
        }
        auto starting = dictation.start(std::move(into));
        co_await bound(std::move(starting));
    }, notesTabTag);
}

// ---- Improvement -------------------------------------------------------------------------------

void MacMemoryNotesTab::improveNote()
{
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        const QString before = state_.localNotesText();
        std::optional<QString> improved;
        auto improving = notesTabImproved(model_, before, improved);
        co_await bound(std::move(improving));
        if (improved)
            applyImprovement(before, *improved);
    }, notesTabTag);
}

// Puts the answer in only if the note still reads as it did when sent. Suppose "buy milk" was sent
// and a merge made it "buy milk, eggs" meanwhile: the texts differ, so the answer is dropped and a
// message explains why, instead of the eggs being overwritten.
void MacMemoryNotesTab::applyImprovement(const QString& before, const QString& improved)
{
    if (state_.localNotesText() != before) {
        model_.setImproveNotesMessage(changedWhileImprovingMessage);
        return;
    }
    MacEditorCommandRouter& router = state_.editorCommands();
    // A target counts only while the router is active and its text view still exists; otherwise
    // the text goes in by the other path below.
    MacEditorCommandTarget* target = router.isActive() ? router.target() : nullptr;
    if (target && target->textView) {
        // The editor reports the change at once, which hides the bar and reschedules the save.
        target->replaceEditorText(improved);
        model_.editNotes(improved);
        // This must come after the replacement: the edit it reports runs handleNoteEdit(), which
        // hides the bar and would undo an earlier call.
        screen_.setShowsImprovedBar(true);
        return;
    }
    // With no live editor the answer enters as a merged copy. The improved bar stays hidden,
    // because its Undo works through the router's editor.
    model_.mergeServerNotes(improved);
}

// Undoes the last step through the router, the same route by which the improvement was put in. The
// bar is then hidden directly, without relying on the editor to report the change.
void MacMemoryNotesTab::undoImprovedNote()
{
    state_.editorCommands().undo();
    screen_.setShowsImprovedBar(false);
}

// ---- Showing -----------------------------------------------------------------------------------

QString MacMemoryNotesTab::statusText() const
{
    if (const auto& message = model_.improveNotesMessage())
        return *message;
    if (const auto& message = model_.notesSyncMessage())
        return *message;
    const Dictation::State& dictation = screen_.dictation.state();
    if (dictation.kind == Dictation::State::Kind::unavailable || dictation.kind == Dictation::State::Kind::denied)
        return dictation.message;
    return {};
}

// Sets everything from the current state, so it can be called at any time and in any order of
// signals.
void MacMemoryNotesTab::refresh()
{
    const bool textNote = isTextNote();
    // Rebuilt only when the kind of memory has changed; doing it on each call would throw away the
    // box, and whatever the user is doing in it, on each notes change.
    if (textNote != participantsAreNote_)
        rebuildParticipants();
    editor_->setPlaceholder(textNote ? tr("Write your note…") : tr("Add your notes…"));
    editor_->setEditable(!model_.isImprovingNotes());
    notSaved_->setVisible(model_.notesSaveFailed());
    const MemoryDetailViewModel::NoteCreation& creation = model_.creation();
    const bool creationFailed = creation.kind == MemoryDetailViewModel::NoteCreation::Kind::failed;
    creationRow_->setVisible(creationFailed);
    creationMessage_->setText(creation.message);
    improvedBar_->setVisible(screen_.showsImprovedBar());
    const QString status = statusText();
    statusLine_->setText(status);
    // The improved bar takes the place of the status line, and an empty status leaves no gap.
    statusLine_->setVisible(!screen_.showsImprovedBar() && !status.isEmpty());
    refreshDictate();
    refreshImprove();
    saveAction_->setEnabled(textNote);
}

// The button shows only for text notes. It is disabled during a recording or an improvement, and
// the tooltip names the recording as the reason when that is the cause.
void MacMemoryNotesTab::refreshDictate()
{
    dictateButton_->setVisible(isTextNote());
    const Dictation::State::Kind kind = screen_.dictation.state().kind;
    const bool live = kind == Dictation::State::Kind::starting || kind == Dictation::State::Kind::listening;
    const QColor colour = live ? Palette::accent() : Palette::mutedInk();
    dictateButton_->setText(live ? tr("Listening…") : tr("Dictate"));
    dictateButton_->setIcon(Symbols::icon(live ? QStringLiteral("mic.fill") : QStringLiteral("mic"), 12, colour));
    notesTabTint(*dictateButton_, colour);
    dictateButton_->setEnabled(!isRecording() && !model_.isImprovingNotes());
    dictateButton_->setToolTip(isRecording()
                                   ? tr("Stop the recording to dictate.")
                                   : tr("Type by voice: the words appear where the caret is. Nothing is recorded."));
}

// Improve is offered only for text notes with something to improve: a note of spaces and line
// breaks trims to nothing and leaves the button disabled. While an improvement runs the icon is
// cleared, because the spinner beside the button stands in for it.
void MacMemoryNotesTab::refreshImprove()
{
    const bool textNote = isTextNote();
    const bool improving = model_.isImprovingNotes();
    improveButton_->setVisible(textNote);
    if (auto* spinner = header_->findChild<ProgressSpinner*>(QStringLiteral("memory-notes-improving")))
        spinner->setVisible(textNote && improving);
    improveButton_->setText(improving ? tr("Improving…") : tr("Improve"));
    improveButton_->setIcon(improving ? QIcon() : Symbols::icon(QStringLiteral("sparkles"), 12, Palette::accent()));
    notesTabTint(*improveButton_, Palette::accent());
    improveButton_->setEnabled(!improving && !model_.notes().local.trimmed().isEmpty());
}

// The box takes the kind of memory when made, and a memory can turn out to be a note once its
// detail arrives.
void MacMemoryNotesTab::rebuildParticipants()
{
    // Recorded before the box is made, so that refresh() compares against the kind the box was
    // built for and leaves it alone until that changes.
    participantsAreNote_ = isTextNote();
    auto* box = new MacMemoryParticipantsBox(
        model_, participantsAreNote_,
        environment_ ? MacMemoryParticipantsBox::services(*environment_) : MacMemoryParticipantsBox::Services{}, this);
    if (participants_) {
        // The new box takes the old one's place in the row. The old one is deleted only when
        // control is back in the event loop, so code of its own that may still be running can
        // finish first.
        participantsRow_->replaceWidget(participants_, box);
        participants_->deleteLater();
    }
    else
        participantsRow_->addWidget(box);
    participants_ = box;
}

void MacMemoryNotesTab::addToolbar()
{
    // The router lives with the tab state, which outlasts this tab and its toolbar.
    const std::shared_ptr<MacEditorCommandRouter> router(std::shared_ptr<void>(), &state_.editorCommands());
    auto* toolbar = MacMarkdownToolbar::following(router, true, header_);
    toolbar->setObjectName(QStringLiteral("memory-notes-toolbar"));
    headerRow_->addWidget(toolbar);
}

// Fills the whole tab, so the page colour shows behind the rows that paint no background of their
// own.
void MacMemoryNotesTab::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::pageBackground());
}

// Applies the theme's colours when the tab is made and after each appearance change. Widgets
// without a member are found by object name, so those names have to match the ones given in the
// constructor.
void MacMemoryNotesTab::applyColors()
{
    QPalette headerPalette = header_->palette();
    headerPalette.setColor(QPalette::Window, Palette::panelBackground());
    header_->setPalette(headerPalette);
    for (QWidget* line : findChildren<QWidget*>(QStringLiteral("memory-notes-divider"))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Palette::separator());
        line->setPalette(palette);
    }
    Labels::setTextColor(*notSaved_, Palette::accent());
    Labels::setTextColor(*creationMessage_, Palette::mutedInk());
    Labels::setTextColor(*statusLine_, Palette::mutedInk());
    if (auto* text = improvedBar_->findChild<QLabel*>(QStringLiteral("memory-notes-improved-text")))
        Labels::setTextColor(*text, Palette::mutedInk());
    // The symbols are rendered as pixmaps in a fixed colour and at the tab's pixel ratio, so they
    // are drawn anew here.
    const qreal ratio = devicePixelRatioF();
    if (auto* symbol = creationRow_->findChild<QLabel*>(QStringLiteral("memory-notes-creation-symbol")))
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.circle"), 11, Palette::accent(), ratio));
    if (auto* symbol = improvedBar_->findChild<QLabel*>(QStringLiteral("memory-notes-improved-symbol")))
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("sparkles"), 11, Palette::accent(), ratio));
    for (auto* button : {creationRow_->findChild<QToolButton*>(QStringLiteral("retry-create-note")),
                         improvedBar_->findChild<QToolButton*>(QStringLiteral("memory-notes-undo-improvement"))})
        if (button)
            notesTabTint(*button, Palette::accent());
    // Dictate and Improve have colours and icons that depend on their state, so refresh() colours
    // them; update() then repaints the page background.
    refresh();
    update();
}

} // namespace keldra
