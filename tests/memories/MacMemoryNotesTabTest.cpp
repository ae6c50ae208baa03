// The notes tab over a model the test drives through its setters, with time the test moves.

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacViewEnvironment.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "documents/MacEditorCommandRouter.h"
#include "documents/RichTextFormats.h"
#include "documents/views/MacRichTextEditor.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryNotesTab.h"
#include "memories/views/MacMemoryScreenState.h"
#include "speech/DictationEngine.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "WidgetTesting.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using Kind = Dictation::State::Kind;

// A dictation engine that recognizes nothing by itself: start() only keeps the callback, and a
// test plays the recognizer by calling it with an update. Dictation counts as listening before any
// update has come.
struct NotesFakeEngine final : DictationEngine {
    // Empty until start() has run, and calling an empty std::function throws, so a test waits for
    // the listening state before it uses this.
    UpdateHandler handler;
    bool stopped = false;
    void start(UpdateHandler onUpdate) override { handler = std::move(onUpdate); }
    void stop() override { stopped = true; }
};

// Holds what surrounds a notes tab, with a clock that moves only through time_.advance(). Typed
// text goes from the editor into state_ and model_ at once and starts a wait in screen_.notesSave;
// when the clock reaches the end of that wait, the tab emits notesSaveStarted and saves_ goes up.
class MacMemoryNotesTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_.setViewModel(model_);
        // Ownership of the engine passes to the dictation, while engines_ keeps a plain pointer so
        // that the test can reach the newest one through back(). The tests read its stopped flag
        // after a stop, so they count on the dictation keeping a stopped engine alive.
        screen_.dictation.setEngineFactory([this] {
            auto engine = std::make_unique<NotesFakeEngine>();
            engines_.push_back(engine.get());
            return engine;
        });
        // Reads grantsMicrophone_ when access is asked for, so a test may still refuse it after
        // the tab was made. The answer comes from a coroutine, which is why the tests poll for the
        // resulting state.
        screen_.dictation.setAuthorizer([this]() -> QCoro::Task<Dictation::Access> {
            co_return grantsMicrophone_ ? Dictation::Access::grant() : Dictation::Access::deny(Dictation::microphoneMessage);
        });
    }

    // Settles the kind of memory before the tab is built, so the tab starts out as one for a note
    // or for a recording. The manual sleep has to be in place before anything is typed, or the
    // first wait would run on real time.
    std::unique_ptr<MacMemoryNotesTab> makeTab(bool textNote)
    {
        model_->setKnownTextNote(textNote);
        auto tab = std::make_unique<MacMemoryNotesTab>(*model_, state_, screen_, &environment_);
        // The stop token is dropped, so a cancelled wait still wakes up when the clock passes its
        // end. The tab itself must then notice that the wait is void and save nothing.
        tab->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time_.sleeper()(duration); });
        // Has no context object, so the connection holds until the tab's QObject part is
        // destroyed; a save started from the tab's own destructor is therefore still counted.
        QObject::connect(tab.get(), &MacMemoryNotesTab::notesSaveStarted, [this] { ++saves_; });
        tab->resize(720, 520);
        tab->show();
        return tab;
    }

    static void type(QWidget& field, const QString& text) { test::typeInto(field, text); }
    // Delivers the key straight to the field, so neither focus nor an active window is needed. The
    // event carries no text, which suits shortcuts and Return; letters go through type().
    static void press(QWidget& field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&field, &event);
    }

    template <typename T = QWidget>
    static T& child(QWidget& tab, const char* name)
    {
        return test::namedChild<T>(tab, name);
    }

    // Declared so that what is used comes before what uses it; destruction runs the other way
    // round. Each test's tab is a local of the test and is gone before any of these.
    QTemporaryDir dir_;
    Defaults defaults_{dir_.filePath(QStringLiteral("defaults.json"))};
    AppState appState_;
    AuthState auth_{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                    {.defaults = &defaults_}};
    MacViewEnvironment environment_{appState_, auth_, defaults_};
    MacTabSession session_{"tab", MacSection::memories, QString("mem-1"), true};
    // Refers to the state held by session_, so it has to be declared after it.
    MemoryTabState& state_ = session_.state<MemoryTabState>();
    std::shared_ptr<MemoryDetailViewModel> model_ =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
    // Belongs to the fixture and not to the tab, so a waiting save can still be looked at after
    // the tab has been destroyed.
    MacMemoryScreenState screen_;
    test::ManualSleep time_;
    // Counts saves started by every tab the fixture makes, not notes stored; a test with several
    // tabs sets it back to 0 in between.
    int saves_ = 0;
    bool grantsMicrophone_ = true;
    std::vector<NotesFakeEngine*> engines_;
};

// A character every half second: one save, a second after the last one, with the whole text.
TEST_F(MacMemoryNotesTabTest, TypingSavesOnceAfterTheLastPause)
{
    auto tab = makeTab(false);
    // Each character restarts the one-second wait. The last of the six is typed at 2500 ms, so its
    // wait ends at 3500 ms. The loop leaves the clock at 3000 ms, 499 ms more make 3499 without a
    // save, and one more reaches the end.
    for (const QChar character : QStringLiteral("Agenda")) {
        type(tab->editor(), character);
        time_.advance(500ms);
    }
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(state_.localNotesText(), QStringLiteral("Agenda"));
    EXPECT_EQ(model_->notes().local, QStringLiteral("Agenda"));
    time_.advance(499ms);
    EXPECT_EQ(saves_, 0);
    time_.advance(1ms);
    EXPECT_EQ(saves_, 1);
    EXPECT_FALSE(screen_.notesSave.isWaiting());
    // Long enough for the leftover waits of the earlier characters to have run out as well; none
    // of them may save again.
    time_.advance(5s);
    EXPECT_EQ(saves_, 1);
}

// A character every half second for 12 s never leaves the quiet second: nothing is saved until the
// typing stops, then the whole text once.
TEST_F(MacMemoryNotesTabTest, TypingWithoutAPauseIsSavedOnceItStops)
{
    auto tab = makeTab(false);
    // The last of the 24 characters comes at 11500 ms and the loop ends at 12000 ms, so the save
    // is due at 12500 ms. The wait has no upper limit here: a cap of ten seconds, say, would have
    // saved inside the loop.
    for (int key = 0; key < 24; ++key) {
        type(tab->editor(), QStringLiteral("k"));
        time_.advance(500ms);
    }
    EXPECT_EQ(saves_, 0) << "no save while the typing goes on";
    time_.advance(500ms);
    EXPECT_EQ(saves_, 1) << "one, a second after the last character";
    EXPECT_EQ(model_->notes().local, QString(24, u'k'));
    EXPECT_FALSE(screen_.notesSave.isWaiting());
}

// Text set from elsewhere shows in the editor without coming back as an edit.
TEST_F(MacMemoryNotesTabTest, TextFromTheStateIsShownNotReportedBack)
{
    auto tab = makeTab(false);
    // Only the editor follows the state. The model's local notes stay empty and no wait starts;
    // otherwise text that arrives from elsewhere would be sent back as if it had been typed.
    state_.setLocalNotesText(QStringLiteral("From the server"));
    EXPECT_EQ(tab->editor().toPlainText(), QStringLiteral("From the server"));
    EXPECT_FALSE(screen_.notesSave.isWaiting());
    EXPECT_EQ(model_->notes().local, QString());
}

// A recording's waiting save is sent when the screen goes, not dropped; a text note's flush is the
// screen's, which the tab asks for; closing the tab itself sends a waiting save too.
TEST_F(MacMemoryNotesTabTest, LeavingSendsTheWaitingSave)
{
    {
        auto tab = makeTab(false);
        type(tab->editor(), QStringLiteral("Last words"));
        // Sends the waiting save at once and cancels the wait. The two seconds that follow let the
        // abandoned sleep wake up, which must not lead to a second save.
        tab->leave();
        EXPECT_EQ(saves_, 1);
        time_.advance(2s);
        EXPECT_EQ(saves_, 1) << "the cancelled wait saves nothing more";
        tab->leave();
        EXPECT_EQ(saves_, 1) << "nothing waits any more";
    }
    {
        saves_ = 0;
        auto tab = makeTab(false);
        type(tab->editor(), QStringLiteral("!"));
        // Destroys the tab without leave() having been called, so the destructor has to send the
        // save and clear the waiting state on screen_.
        tab.reset();
        EXPECT_EQ(saves_, 1) << "closing the tab sends what waited";
        EXPECT_FALSE(screen_.notesSave.isWaiting());
    }
    {
        auto tab = makeTab(true);
        int flushes = 0;
        // For a text note leave() emits this signal instead of starting a save of its own. One
        // request is counted, and saves_ stays at 0 even after the cancelled wait would have
        // ended.
        QObject::connect(tab.get(), &MacMemoryNotesTab::saveNoteRequested, [&] { ++flushes; });
        saves_ = 0;
        type(tab->editor(), QStringLiteral(" more"));
        tab->leave();
        EXPECT_EQ(flushes, 1);
        time_.advance(2s);
        EXPECT_EQ(saves_, 0);
    }
}

// The improvement replaces the note as one step; one Undo brings the earlier text back and saves it
// after the pause; editing hides the bar.
TEST_F(MacMemoryNotesTabTest, ImprovementIsOneUndoableStep)
{
    auto tab = makeTab(true);
    type(tab->editor(), QStringLiteral("met bob. budget ok"));
    // Lets the save for the typed text start first, so that it is not mistaken for the one the
    // undo causes.
    time_.advance(1s);
    const QString before = state_.localNotesText();
    // The first argument is the text the improvement was made from; the new text goes in only
    // while the note still reads like that.
    tab->applyImprovement(before, QStringLiteral("Met Bob.\n\n- The budget is fine."));
    EXPECT_EQ(tab->editor().markdownText(), QStringLiteral("Met Bob.\n\n- The budget is fine."));
    EXPECT_EQ(model_->notes().local, QStringLiteral("Met Bob.\n\n- The budget is fine."));
    // base is the text taken as stored: the HTTP test below sees it follow a PUT. It moves
    // together with local here, so an applied improvement leaves no difference between the two.
    EXPECT_EQ(model_->notes().base, QStringLiteral("Met Bob.\n\n- The budget is fine."));
    EXPECT_TRUE(screen_.showsImprovedBar());
    EXPECT_TRUE(child(*tab, "memory-notes-improved-bar").isVisible());
    EXPECT_EQ(tab->editor().textCursor().position(), tab->editor().toPlainText().size());

    const int savesBefore = saves_;
    // The old text comes back as an edit, so it reaches the model at once and is saved after the
    // usual second; savesBefore singles out that one save.
    child<QAbstractButton>(*tab, "memory-notes-undo-improvement").click();
    EXPECT_EQ(tab->editor().markdownText(), before);
    EXPECT_EQ(model_->notes().local, before);
    EXPECT_FALSE(screen_.showsImprovedBar());
    time_.advance(1s);
    EXPECT_EQ(saves_, savesBefore + 1);

    // The undo has made the note equal to before again, so the same starting text is accepted a
    // second time.
    tab->applyImprovement(before, QStringLiteral("Tidy"));
    ASSERT_TRUE(screen_.showsImprovedBar());
    type(tab->editor(), QStringLiteral("!"));
    EXPECT_FALSE(screen_.showsImprovedBar());
    EXPECT_FALSE(child(*tab, "memory-notes-improved-bar").isVisible());
}

// An answer for a note that changed meanwhile is dropped; without a live editor it is merged.
TEST_F(MacMemoryNotesTabTest, ImprovementOfAChangedOrHiddenNote)
{
    auto tab = makeTab(true);
    type(tab->editor(), QStringLiteral("draft"));
    // The improvement was made from "dra", but the note has become "draft" since. Applying it
    // would lose the letters typed meanwhile, so the editor keeps its text and a message appears.
    tab->applyImprovement(QStringLiteral("dra"), QStringLiteral("Draft."));
    EXPECT_EQ(tab->editor().toPlainText(), QStringLiteral("draft"));
    EXPECT_EQ(model_->improveNotesMessage(), MacMemoryNotesTab::changedWhileImprovingMessage);
    EXPECT_EQ(child<QLabel>(*tab, "memory-notes-status").text(), MacMemoryNotesTab::changedWhileImprovingMessage);
    EXPECT_FALSE(screen_.showsImprovedBar());

    model_->setImproveNotesMessage(std::nullopt);
    // Stands for a tab that is not in front. The starting text matches this time, yet the
    // improvement goes into the model's base and not into the editor, so there is no step to undo
    // and no bar to offer it.
    state_.editorCommands().setIsActive(false);
    tab->applyImprovement(QStringLiteral("draft"), QStringLiteral("Draft."));
    EXPECT_FALSE(screen_.showsImprovedBar());
    EXPECT_EQ(model_->notes().base, QStringLiteral("Draft."));
    EXPECT_EQ(model_->notes().local, QStringLiteral("draft")) << "the local edit stays";
}

// Dictated words go in at the caret, reach the model like typing and are saved after the pause;
// Dictate stops it, and so do an improvement and hiding the tab.
TEST_F(MacMemoryNotesTabTest, DictationTypesAtTheCaret)
{
    auto tab = makeTab(true);
    type(tab->editor(), QStringLiteral("Hello world"));
    time_.advance(1s);
    QTextCursor caret = tab->editor().textCursor();
    // textCursor() returns a copy, so moving it has no effect until setTextCursor() hands it back.
    // Position 5 lies right after "Hello".
    caret.setPosition(5);
    tab->editor().setTextCursor(caret);

    auto& dictate = child<QAbstractButton>(*tab, "dictate-note");
    dictate.click();
    ASSERT_TRUE(waitUntil([&] { return screen_.dictation.state().kind == Kind::listening; }));
    EXPECT_EQ(dictate.text(), QStringLiteral("Listening…"));
    // The update holds the bare word. A space is added before it because the caret follows a
    // letter, and none after it because " world" already begins with one.
    engines_.back()->handler(DictationUpdate::final(QStringLiteral("there")));
    EXPECT_EQ(tab->editor().toPlainText(), QStringLiteral("Hello there world"));
    EXPECT_EQ(model_->notes().local, QStringLiteral("Hello there world"));
    const int savesBefore = saves_;
    time_.advance(1s);
    EXPECT_EQ(saves_, savesBefore + 1);

    dictate.click();
    ASSERT_TRUE(waitUntil([&] { return screen_.dictation.state().kind == Kind::off; }));
    EXPECT_EQ(dictate.text(), QStringLiteral("Dictate"));

    // Something that has to end a running dictation, with the step that takes it back so that the
    // next round can start one.
    struct Stopper {
        const char* what;
        std::function<void()> stop;
        std::function<void()> undo;
    };
    const Stopper stoppers[] = {
        {"improving", [&] { model_->setIsImprovingNotes(true); }, [&] { model_->setIsImprovingNotes(false); }},
        {"tab hidden", [&] { state_.editorCommands().setIsActive(false); }, [&] { state_.editorCommands().setIsActive(true); }},
        {"recording", [&] { environment_.account.setIsRecording(true); }, [&] { environment_.account.setIsRecording(false); }},
    };
    for (const Stopper& stopper : stoppers) {
        tab->toggleDictation();
        ASSERT_TRUE(waitUntil([&] { return screen_.dictation.state().kind == Kind::listening; })) << stopper.what;
        stopper.stop();
        // Checked without polling: the dictation has to be off by the time the triggering setter
        // returns, unlike at its start, where the answer about access comes first.
        EXPECT_EQ(screen_.dictation.state().kind, Kind::off) << stopper.what;
        EXPECT_TRUE(engines_.back()->stopped) << stopper.what;
        stopper.undo();
    }
}

// Refused access leaves a message in the status line, below an improvement or sync message.
TEST_F(MacMemoryNotesTabTest, StatusLineShowsOneMessage)
{
    auto tab = makeTab(true);
    grantsMicrophone_ = false;
    tab->toggleDictation();
    ASSERT_TRUE(waitUntil([&] { return screen_.dictation.state().kind == Kind::denied; }));
    auto& status = child<QLabel>(*tab, "memory-notes-status");
    EXPECT_EQ(status.text(), Dictation::microphoneMessage);
    // The messages are added from the lowest rank to the highest and none is cleared, so each
    // check shows the new one winning over those still set: access, then sync, then improvement.
    // The improved bar finally hides the line altogether.
    model_->setNotesSyncMessage(QStringLiteral("Changed on another device."));
    EXPECT_EQ(status.text(), QStringLiteral("Changed on another device."));
    model_->setImproveNotesMessage(QStringLiteral("Nothing to improve."));
    EXPECT_EQ(status.text(), QStringLiteral("Nothing to improve."));
    screen_.setShowsImprovedBar(true);
    EXPECT_FALSE(status.isVisible());
}

// What the header and rows offer follows the kind of memory and the model's state.
TEST_F(MacMemoryNotesTabTest, ControlsFollowTheModel)
{
    {
        auto tab = makeTab(false);
        EXPECT_FALSE(child(*tab, "dictate-note").isVisible());
        EXPECT_FALSE(child(*tab, "improve-notes").isVisible());
        EXPECT_EQ(tab->editor().placeholderText(), QStringLiteral("Add your notes…"));
        EXPECT_FALSE(child(*tab, "memory-notes-not-saved").isVisible());
        model_->setNotesSaveFailed(true);
        EXPECT_TRUE(child(*tab, "memory-notes-not-saved").isVisible()) << "shown for every kind of memory";
        model_->setNotesSaveFailed(false);
        // Changes the kind while the tab is open, so the buttons and the placeholder have to
        // follow the model and not just the value it had when the tab was built.
        model_->setKnownTextNote(true);
        EXPECT_TRUE(child(*tab, "dictate-note").isVisible()) << "a memory found to be a note becomes one";
        EXPECT_EQ(tab->editor().placeholderText(), QStringLiteral("Write your note…"));
    }
    auto tab = makeTab(true);
    EXPECT_EQ(tab->editor().placeholderText(), QStringLiteral("Write your note…"));
    auto& improve = child<QAbstractButton>(*tab, "improve-notes");
    auto& dictate = child<QAbstractButton>(*tab, "dictate-note");
    EXPECT_TRUE(improve.isVisible());
    type(tab->editor(), QStringLiteral("  \n "));
    EXPECT_FALSE(improve.isEnabled()) << "a blank note is not improved";
    // Added to the blank text already there, so the button turns on with the first character that
    // is not white space.
    type(tab->editor(), QStringLiteral("x"));
    EXPECT_TRUE(improve.isEnabled());
    // The editor is locked along with the buttons: an edit made now would leave the note different
    // from the text being improved, and the answer would then be dropped.
    model_->setIsImprovingNotes(true);
    EXPECT_FALSE(improve.isEnabled());
    EXPECT_EQ(improve.text(), QStringLiteral("Improving…"));
    EXPECT_FALSE(dictate.isEnabled());
    EXPECT_TRUE(tab->editor().isReadOnly());
    model_->setIsImprovingNotes(false);
    EXPECT_FALSE(tab->editor().isReadOnly());

    // Recording is a state of the account and not of the memory, so it reaches the tab through
    // environment_.
    environment_.account.setIsRecording(true);
    EXPECT_FALSE(dictate.isEnabled());
    EXPECT_EQ(dictate.toolTip(), QStringLiteral("Stop the recording to dictate."));
    environment_.account.setIsRecording(false);

    EXPECT_FALSE(child(*tab, "memory-notes-creation-failed").isVisible());
    model_->setCreation(MemoryDetailViewModel::NoteCreation::failed(QStringLiteral("Couldn't create the note.")));
    EXPECT_TRUE(child(*tab, "memory-notes-creation-failed").isVisible());
    EXPECT_EQ(child<QLabel>(*tab, "memory-notes-creation-message").text(), QStringLiteral("Couldn't create the note."));
    model_->setCreation(MemoryDetailViewModel::NoteCreation::created());
    EXPECT_FALSE(child(*tab, "memory-notes-creation-failed").isVisible());
}

// A text note being created opens with the caret in the editor.
TEST_F(MacMemoryNotesTabTest, AJustCreatedNoteGetsTheCaret)
{
    // Has to be set before the tab is built; being listed here is what sets this note apart from
    // those in the other tests and gives it the caret.
    environment_.account.setPendingTextNoteIds({QStringLiteral("mem-1")});
    QWidget window;
    model_->setKnownTextNote(true);
    // Made without makeTab(), because focus needs a window that can become active. The window is
    // the tab's parent and deletes it.
    auto* tab = new MacMemoryNotesTab(*model_, state_, screen_, &environment_, &window);
    window.show();
    window.activateWindow();
    // Activation is up to the window system and may come later, so the focus is waited for.
    EXPECT_TRUE(waitUntil([&] { return tab->editor().hasFocus(); }, 2s));
}

// The editor is the rich-text one: formats typed or chosen on the toolbar are saved as the
// editor's Markdown, over real HTTP to the stand-in, and an edit after that save goes out too.
TEST_F(MacMemoryNotesTabTest, FormattedTypingSavesMarkdownAndLaterEditsFollow)
{
    test::TestBackend backend;
    backend.server().seedDemoShapes();
    // Replaces the fixture's model before makeTab() reads it. The state is given the new one as
    // well, or the tab would work with two different models.
    model_ = std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-demo-1"), backend.sharedClient(), false);
    state_.setViewModel(model_);
    auto tab = makeTab(false);
    MacRichTextEditor& editor = tab->editor();
    // The shortcut toggles bold for what is typed next, so it is pressed again after "Due" to
    // return to plain text. On macOS Qt's ControlModifier is the Command key.
    press(editor, Qt::Key_B, Qt::ControlModifier);
    type(editor, QStringLiteral("Due"));
    press(editor, Qt::Key_B, Qt::ControlModifier);
    type(editor, QStringLiteral(" Friday"));
    press(editor, Qt::Key_Return);
    // Return has opened a new paragraph and this turns it into a list item. A single Return gives
    // a single line break in the Markdown, with no blank line before the list.
    child<QAbstractButton>(*tab, "format-bulletList").click();
    type(editor, QStringLiteral("one"));
    const QString formatted = QStringLiteral("**Due** Friday\n- one");
    EXPECT_EQ(state_.localNotesText(), formatted);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Due Friday\n\u2022\tone")) << "marks are formats, not text";

    // Collects the bodies of the note requests received so far. Its size counts saves that reached
    // the server, where saves_ only counts those that were started.
    const auto sentNotes = [&] {
        std::vector<std::string> bodies;
        for (const auto& request : backend.server().requests("PUT", "/api/private/mobile/memories/mem-demo-1/notes"))
            bodies.push_back(request.body);
        return bodies;
    };
    // Two kinds of time meet here: the manual clock ends the quiet second, and waitUntil then
    // covers the real HTTP exchange, which that clock does not govern.
    time_.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return model_->notes().base == formatted; }));
    ASSERT_EQ(sentNotes().size(), 1u);
    // A line break inside a JSON string is written as a backslash and an n, and the C++ literal
    // has to double the backslash.
    EXPECT_NE(sentNotes()[0].find("**Due** Friday\\n- one"), std::string::npos) << sentNotes()[0];

    // The first save's answer has changed base meanwhile. The words still land at the end of the
    // list item, so the answer has neither replaced the editor's text nor moved the caret.
    type(editor, QStringLiteral(" two"));
    EXPECT_EQ(state_.localNotesText(), formatted + QStringLiteral(" two"));
    time_.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return model_->notes().base == formatted + QStringLiteral(" two"); }));
    EXPECT_EQ(sentNotes().size(), 2u);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Due Friday\n\u2022\tone two"));
}

// A stored note opens formatted, not as its marks; an empty one shows the placeholder in the
// body's face, and the stored text is not written back by opening it.
TEST_F(MacMemoryNotesTabTest, AStoredNoteOpensFormattedAndAnEmptyOneShowsThePlaceholder)
{
    const QString stored = QStringLiteral("**Due** Friday\n\n- one\n- two");
    // Set before the tab exists, so this tests how the tab reads the state when it is built. The
    // blank line is a block of its own: 0 is the text, 1 is empty, and 2 and 3 are the bullets,
    // hence the block number 2 below.
    state_.setLocalNotesText(stored);
    auto tab = makeTab(false);
    MacRichTextEditor& editor = tab->editor();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Due Friday\n\n\u2022\tone\n\u2022\ttwo"));
    const QTextBlock first = editor.document()->begin();
    EXPECT_EQ(first.begin().fragment().text(), QStringLiteral("Due"));
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(editor.line(editor.document()->findBlockByNumber(2).position()).blockType, RichBlockType::bulletList);
    // The document, turned back into Markdown, must equal the stored text character for character;
    // a difference would make merely opening a note look like an edit.
    EXPECT_EQ(editor.markdownText(), stored);
    EXPECT_EQ(state_.localNotesText(), stored);
    EXPECT_FALSE(screen_.notesSave.isWaiting());

    // Emptied after bold text and a list, so the check on the font shows that none of the old
    // formats lingers in the placeholder.
    state_.setLocalNotesText(QString());
    EXPECT_EQ(editor.toPlainText(), QString());
    EXPECT_EQ(editor.markdownText(), QString());
    EXPECT_EQ(editor.placeholderText(), QStringLiteral("Add your notes…"));
    EXPECT_EQ(editor.viewport()->font(), RichTextFormats::body().chars.font()) << "the placeholder's face";
}

// The messages read in the memory screens' secondary ink, in both appearances.
TEST_F(MacMemoryNotesTabTest, MessagesAreInTheSecondaryInk)
{
    model_->setCreation(MemoryDetailViewModel::NoteCreation::failed(QStringLiteral("Couldn't create this note yet.")));
    model_->setNotesSyncMessage(QStringLiteral("This note was also changed on another device."));
    auto tab = makeTab(true);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        // The improved bar is not up in this test, but its text is checked all the same:
        // findChild() finds hidden widgets too.
        for (const char* name : {"memory-notes-status", "memory-notes-creation-message", "memory-notes-improved-text"}) {
            SCOPED_TRACE(name);
            const auto* label = tab->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), Palette::mutedInk());
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

// Draws a filled note in both appearances and checks only that the image is not blank; it is
// compared with no stored picture.
TEST_F(MacMemoryNotesTabTest, Screenshots)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The model and the state outlive the tab of each round, so the second round has to clear
        // what the first one left.
        model_->setCreation(MemoryDetailViewModel::NoteCreation::notNeeded());
        state_.setLocalNotesText(QString());
        auto tab = makeTab(true);
        // Set once the tab is showing, so the formatted text arrives in a live editor. The events
        // below let it be laid out before the picture is taken.
        state_.setLocalNotesText(QStringLiteral("# Launch review\n\n- Ship on **Tuesday**\n- Budget approved"));
        model_->setAttendees({QStringLiteral("Ana"), QStringLiteral("Bob")});
        QApplication::processEvents();
        const QImage image = test::takeScreenshot(*tab, QString("memory-notes-%1").arg(dark ? "dark" : "light"));
        EXPECT_FALSE(test::isBlank(image));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
