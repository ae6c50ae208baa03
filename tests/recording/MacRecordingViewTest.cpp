/*
 * Drives the recording screen with fake audio hardware, a clock moved by hand and a transcription
 * engine that echoes chunk numbers, and checks what the widgets show. The fixture puts the app
 * state into recording first; makeRunningView then builds the screen and waits until its session
 * records. Tests click child widgets found by object name or set the session's model directly,
 * then read labels and visibility back. Recorded time is moved by tick, and asynchronous work is
 * awaited with waitUntil. Teardown waits for the recorders to go, because they use the fixture's
 * own hardware and clock.
 */
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MemoryTypeContextPack.h"
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "auth/LocalWork.h"
#include "core/Defaults.h"
#include "documents/MacEditorCommandRouter.h"
#include "documents/RichTextFormats.h"
#include "documents/views/MacRichTextEditor.h"
#include "memories/views/MacMemoryParticipantsBox.h"
#include "recording/GrantingEnvironment.h"
#include "recording/RecordingSilenceAlert.h"
#include "recording/RecordingViewModel.h"
#include "recording/LiveTranscriptModel.h"
#include "recording/views/CaptureMissingInputsSheet.h"
#include "recording/views/MacMicrophoneMenu.h"
#include "recording/views/MacLiveTranscriptList.h"
#include "recording/views/MacRecordingNotesPane.h"
#include "recording/views/MacRecordingWaveform.h"
#include "recording/views/MacRecordingView.h"
#include "memories/views/MemoryCalendarEventMenuButton.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/RecordingCalendarEventChip.h"
#include "recording/views/RecordingBanner.h"
#include "support/EqualDigitsChecks.h"
#include "support/PrivateNotificationBus.h"
#include "support/RunTask.h"
#include "support/SplitRemoteLog.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"

#include <sandcell/NextTimeout.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <qcorosignal.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra::test {
namespace {

// The on-device engine, answering every chunk at once with its start.
class EchoEngine final : public TranscriptionEngine {
public:
    // There is no co_await, so the task is already finished when the caller gets it. Chunk 3 gives
    // "heard chunk 3"; the audio and the times are ignored.
    QCoro::Task<QString> transcribe(QByteArray, std::int64_t chunkIndex, double, double) override
    {
        co_return QStringLiteral("heard chunk %1").arg(chunkIndex);
    }
    QCoro::Task<QString> transcribe(QByteArray wav, std::int64_t index, double start, double end,
                                    ChunkSourceContext) override
    {
        // This overload is no coroutine itself: it drops the source context and passes on the
        // other one's task, whose frame takes over the moved audio.
        return transcribe(std::move(wav), index, start, end);
    }
};

// Grants the microphone, when gated only once the test opens the gate, as a slow prompt would.
class EchoEnvironment final : public GrantingEnvironment {
public:
    // Ungated, the answer is ready without suspending. Gated, the task sleeps until microphoneGate
    // next times out, so the test decides when the start goes on. The flag is read once, as the
    // request begins.
    QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder&) override
    {
        if (gated) {
            QTimer* gate = &microphoneGate;
            co_await sandcell::NextTimeout(gate);
        }
        co_return true;
    }
    // The path only has to be present: makeLocalWhisperEngine ignores its argument, and EchoEngine
    // opens no model file.
    std::optional<QString> localWhisperModelPath() override { return QStringLiteral("/models/echo.bin"); }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override
    {
        return std::make_unique<EchoEngine>();
    }

    // Off by default, so that makeRunningView gets its recording without help. A test that turns
    // it on has to start microphoneGate as well, or the waiting start never resumes.
    bool gated = false;
    // A waiting request refers to this timer, so the environment has to outlive it. SetUp makes it
    // single shot: one start lets one wait go and does not fire again.
    QTimer microphoneGate;
};

// Tests keep their view in a local, so it is destroyed before TearDown runs, while its recorder
// may still be stopping. That is why the fixture watches the recorders and not the views.
class MacRecordingViewTest : public ::testing::Test {
protected:
    // The app state is recording before a view is made, and the engine choice is stored before a
    // session can read it. Input 7 is the default, so USB Microphone is in use unless a test says
    // otherwise.
    void SetUp() override
    {
        hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.addMicrophone(8, QStringLiteral("desk-mic"), QStringLiteral("Desk Microphone"));
        hardware.defaultInput = 7;
        // Tests that need the silent system-audio banner turn this on before they make their view.
        hardware.systemAudio = false;
        environment.microphoneGate.setSingleShot(true);
        appState.openTab(MacSection::memories, std::nullopt, QStringLiteral("Memories"), MacViewHint::default_);
        appState.startRecording(std::nullopt);
        Defaults::shared().setString(engineKey, QStringLiteral("local_whisper"));
    }
    void TearDown() override
    {
        // Each session ends its recorder's stop after its screen; the hardware and clock it uses
        // must outlive that.
        EXPECT_TRUE(waitUntil([&] {
            // A QPointer turns null once its recorder is destroyed, so this waits for the end of
            // the object and not merely of the recording.
            return std::all_of(recorders.begin(), recorders.end(), [](const auto& recorder) { return recorder.isNull(); });
        }));
        // Defaults and Appearance are shared by the whole process; whatever stayed set here would
        // reach the next test.
        Defaults::shared().remove(engineKey);
        Defaults::shared().remove(MacMemoryParticipantsBox::collapsedKey().name);
        Appearance::shared().setOverride(std::nullopt);
    }

    // Returns without waiting for the recording, so the start may still be suspended; the test
    // that leaves during the start needs just that.
    std::unique_ptr<MacRecordingView> makeView(MacRecordingView::Services services = {})
    {
        auto view = std::make_unique<MacRecordingView>(appState, hardware, true, nullptr, clock, environment,
                                                       std::move(services));
        view->resize(900, 600);
        // Visibility checks need this: isVisible is false for each child of a window that is not
        // shown.
        view->show();
        // Noted here so that TearDown can wait for the recorder even when the test has long
        // dropped the view.
        recorders.emplace_back(&view->recorder());
        return view;
    }
    // The wait uses EXPECT because ASSERT cannot return from a function with a result. A failed
    // start still hands back the view, with the session's error in the failure message.
    std::unique_ptr<MacRecordingView> makeRunningView(MacRecordingView::Services services = {})
    {
        auto view = makeView(std::move(services));
        EXPECT_TRUE(waitUntil([&] { return view->model().isRecording(); })) << error(*view);
        return view;
    }

    static std::string error(MacRecordingView& view) { return view.model().error().value_or(QString()).toStdString(); }
    // findChild gives null unless a descendant has both the name and the type. The helpers below
    // use the result directly, so these strings have to match the widgets' object names.
    template <class Widget = QPushButton>
    static Widget* child(QWidget& view, const char* name)
    {
        return view.findChild<Widget*>(QString::fromLatin1(name));
    }
    static std::string text(QWidget& view, const char* name) { return child<QLabel>(view, name)->text().toStdString(); }
    // isVisible takes the ancestors into account, so a control inside a hidden container reads as
    // not shown though nobody hid the control itself.
    static bool shows(QWidget& view, const char* name) { return child<QWidget>(view, name)->isVisible(); }
    // The header's controls a person sees, in order.
    static std::string visibleControls(QWidget& view)
    {
        // The order comes from the list of names below and not from the layout. Each name loses
        // what stands before its first hyphen: recording-pause becomes pause.
        QStringList names;
        for (const char* name : {"recording-microphone", "recording-pause", "recording-done", "recording-cancel"}) {
            if (shows(view, name))
                names.append(QString::fromLatin1(name).section(u'-', 1));
        }
        return names.join(u' ').toStdString();
    }
    // The clock moves first, so that the recorder's tick sees the new time. A long step is still
    // one tick: tests jump 20 or even 700 seconds in one call.
    void tick(std::chrono::milliseconds by, MacRecordingView& view)
    {
        clock.advance(by);
        view.recorder().durationTick();
    }
    // Twenty-one seconds of the microphone beside the computer's audio without a sound, a second at
    // a time; each tick waits until the mixer has taken what came before it.
    void feedSilentSystemAudio(MacRecordingView& view)
    {
        // Each round pushes these 32000 zero bytes as the computer's second of audio, beside a
        // constant, audible level of 0.3 on the microphone.
        const QByteArray silence(16000 * 2, '\0');
        for (int second = 1; second <= 21; ++second) {
            // A failed ASSERT leaves only this helper, not the test, so the callers check the
            // banner themselves afterwards.
            ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.3f, 48000));
            ASSERT_TRUE(hardware.lastCapturer()->push(silence, 0));
            tick(std::chrono::seconds(1), view);
        }
        // The recorder reads the silence after it reports the tick: the screen sees it on the next.
        tick(std::chrono::milliseconds(100), view);
    }
    // The list of leases belongs to the process, so what was already there when the fixture was
    // built is taken off. Zero means that the test's own sessions have let go of theirs.
    std::size_t openLeases() const { return LocalWork::shared().active().size() - leasesBefore; }

    const QString engineKey = QStringLiteral("keldra_transcription_engine");
    // Members are initialised in the order they are declared, so this count is taken before the
    // app state below exists.
    const std::size_t leasesBefore = LocalWork::shared().active().size();
    FakeAudioHardware hardware;
    TestClock clock;
    EchoEnvironment environment;
    AppState appState;
    std::vector<QPointer<AudioRecorder>> recorders;
};

// The header follows the session: the status line's precedence, Pause and Resume on the recorder,
// and Done only once more than five seconds were recorded.
TEST_F(MacRecordingViewTest, TheHeaderFollowsTheSession)
{
    const auto view = makeRunningView();
    AudioRecorder& recorder = view->recorder();
    EXPECT_EQ(text(*view, "recording-status"), "Capturing transcription...");
    EXPECT_EQ(visibleControls(*view), "microphone pause cancel");
    // The session's memory is the account's active transcript while it records; the cancel tests
    // expect this to be empty again.
    EXPECT_EQ(appState.account().activeTranscriptId(), view->model().memoryId());

    EXPECT_TRUE(child<MacRecordingWaveform>(*view, "recording-waveform")->isActive());
    // The limit is strict: 5.0 seconds shows no Done, and the 100 ms added below make 5.1 and
    // bring it.
    tick(std::chrono::seconds(5), *view);
    EXPECT_EQ(text(*view, "recording-timer"), "00:05");
    test::expectEqualDigitsLabel(*child<QLabel>(*view, "recording-timer"));
    EXPECT_EQ(visibleControls(*view), "microphone pause cancel") << "no Done at five seconds";
    tick(std::chrono::milliseconds(100), *view);
    EXPECT_EQ(visibleControls(*view), "microphone pause done cancel");

    child(*view, "recording-pause")->click();
    EXPECT_TRUE(recorder.isPaused()) << "paused before the click returns";
    EXPECT_FALSE(child<MacRecordingWaveform>(*view, "recording-waveform")->isActive());
    EXPECT_EQ(child(*view, "recording-pause")->text(), "Resume");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child(*view, "recording-pause"))->text(QAccessible::Name), "Resume");
    // Added while paused, so that the pause and a count of one compete for the status line. The
    // same line gives "1 segments transcribed" once the recording resumes.
    view->model().appendLiveLines(QStringLiteral("[00:00:01 - 00:00:02] One."), 0, 0, 3);
    EXPECT_EQ(text(*view, "recording-status"), "Paused") << "paused wins over the count";

    // Pausing is complete when its click returns, but resuming is not, hence the wait before the
    // button's text is read.
    child(*view, "recording-pause")->click();
    ASSERT_TRUE(waitUntil([&] { return !recorder.isPaused(); }));
    EXPECT_EQ(child(*view, "recording-pause")->text(), "Pause");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child(*view, "recording-pause"))->text(QAccessible::Name), "Pause");
    EXPECT_EQ(text(*view, "recording-status"), "1 segments transcribed");
    auto* chip = child<RecordingCalendarEventChip>(*view, "recording-calendar-event");
    EXPECT_EQ(chip->labelText(), "Link event");
    // The snapshot has empty start and end times, so the chip shows the title alone. With both
    // times set, as in the next test, the label carries the time range too.
    MemoryCalendarLinkTarget standup{QStringLiteral("google"), QStringLiteral("work"), QStringLiteral("e-1"),
                                     std::nullopt, MemoryCalendarLinkTarget::Snapshot{QStringLiteral("Daily Standup"),
                                                                                      {}, {}, std::nullopt}};
    view->model().linkCalendarEvent(standup);
    EXPECT_EQ(chip->labelText(), "Daily Standup") << "the chip follows the session's event";
    view->model().removeCalendarEvent();
    EXPECT_EQ(chip->labelText(), "Link event");
}

// The detail pane of the default main window (1200 wide, less the 80 of the sidebar, the 300 of the
// list and the 5 of the gutter) is narrower than the header's controls at their full sizes. The right
// group keeps its size, the microphone's whole name with it; the left group gives way first.
TEST_F(MacRecordingViewTest, TheRightGroupKeepsItsSizeInTheDefaultWindowsPane)
{
    // A long device name, made the default before the view exists, widens the microphone control
    // enough to crowd the header.
    hardware.addMicrophone(9, QStringLiteral("remap"), QStringLiteral("Remapped Monitor of micfeed"));
    hardware.defaultInput = 9;
    QWidget pane;
    // This comes to 815 pixels. The view gets this width in place of the 900 that makeView gave
    // it.
    pane.resize(1200 - 80 - 300 - 5, 600);
    const auto view = makeRunningView();
    view->setParent(&pane);
    view->setGeometry(pane.rect());
    pane.show();
    // Six seconds is past the limit for Done, so the right group has all its controls and needs
    // the most room.
    tick(std::chrono::seconds(6), *view);
    ASSERT_TRUE(shows(*view, "recording-done"));
    view->model().linkCalendarEvent(MemoryCalendarLinkTarget{
        QStringLiteral("google"), QStringLiteral("work"), QStringLiteral("e-2"), std::nullopt,
        MemoryCalendarLinkTarget::Snapshot{QStringLiteral("Daily Standup"), QStringLiteral("2025-06-15T17:41:00Z"),
                                           QStringLiteral("2025-06-15T18:00:00Z"), std::nullopt}});
    view->model().setCaptureType(MemoryType::standup);
    auto* chip = child<RecordingCalendarEventChip>(*view, "recording-calendar-event");
    // As the session shows an event it found itself.
    chip->setState(view->model().calendarLinkTarget(), true, false);
    // Qt posts layout requests as events. Unless they are delivered here, the widths read below
    // could be those from before the chip's label and badge changed.
    QApplication::sendPostedEvents();
    const MemoryCalendarEventMenuButton& button = *chip->menuButton();
    ASSERT_EQ(chip->labelText(), "Daily Standup \u00b7 17:41 \u2013 18:00");
    ASSERT_TRUE(button.showsAutoBadge());
    // Width against size hint tells who gave way: below the hint a widget is squeezed, equal to it
    // it has its full size. The same comparison serves the controls that follow.
    EXPECT_LT(button.width(), button.sizeHint().width()) << "the event chip is what gives way";
    auto* microphone = child<MacMicrophoneMenu>(*view, "recording-microphone");
    EXPECT_EQ(microphone->text(), "Remapped Monitor of micfeed");
    EXPECT_EQ(microphone->width(), microphone->sizeHint().width()) << "the microphone's name is whole";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(microphone)->text(QAccessible::Name),
              "Microphone: Remapped Monitor of micfeed");
    for (const char* name : {"mac-recording-type", "recording-timer", "recording-pause", "recording-done", "recording-cancel"}) {
        QWidget* control = child<QWidget>(*view, name);
        EXPECT_EQ(control->width(), control->sizeHint().width()) << name;
    }
    const QWidget* timer = child<QWidget>(*view, "recording-timer");
    EXPECT_GE(timer->x() - chip->geometry().right(), 8) << "the chip keeps apart from the timer";
    EXPECT_GE(microphone->x() - timer->geometry().right(), 8) << "the timer keeps apart from the microphone";
    EXPECT_EQ(child<QWidget>(*view, "recording-waveform")->x(), 24) << "the header keeps its margin";
    // QRect::right() is x + width - 1, so a margin of 24 puts the last pixel at width - 25: in a
    // pane of 815 pixels that is 790.
    EXPECT_EQ(child<QWidget>(*view, "recording-cancel")->geometry().right(), pane.width() - 25);
    saveScreenshot(pane, QStringLiteral("recording-calendar-chip"));
    // The unique_ptr owns the view, so the pane gives it up before either of them is destroyed.
    view->setParent(nullptr);
}

TEST(MacRecordingViewTextTest, StatusAndWordCount)
{
    // The count of 4 is there to lose: paused decides the text whatever the number of segments.
    EXPECT_EQ(MacRecordingView::statusText(true, 4), "Paused");
    EXPECT_EQ(MacRecordingView::statusText(false, 0), "Capturing transcription...");
    EXPECT_EQ(MacRecordingView::statusText(false, 1), "1 segments transcribed");
    // Only spaces part words. A run of them counts once and those at the ends count for nothing,
    // while a line break does not part words, so "two\nlines" is one word.
    const std::pair<const char*, const char*> notes[] = {
        {"", "0 words"},          {"word", "1 words"},          {"two words", "2 words"},
        {"two    words", "2 words"}, {"two\nlines", "1 words"}, {"  spaced  out  ", "2 words"},
    };
    for (const auto& [text, shown] : notes)
        EXPECT_EQ(MacRecordingNotesPane::wordCountText(QString::fromUtf8(text)), shown) << text;
}

// The error banner shows the session's sentence until dismissed there; the system-audio banner
// shows while the computer's audio has been silent and goes for this recording once dismissed.
TEST_F(MacRecordingViewTest, BannersComeAndGoWithTheSession)
{
    // Set before the view is made, so that the session starts with the computer's audio;
    // feedSilentSystemAudio needs the capturer that comes with it.
    hardware.systemAudio = true;
    const auto view = makeRunningView();
    EXPECT_FALSE(shows(*view, "recording-error-banner"));
    EXPECT_FALSE(shows(*view, "system-audio-silent-banner"));

    const QString failure = QStringLiteral("Couldn't switch to Desk Microphone. Still recording with USB Microphone.");
    view->model().setError(failure);
    EXPECT_TRUE(shows(*view, "recording-error-banner"));
    EXPECT_EQ(child<RecordingBanner>(*view, "recording-error-banner")->message(), failure);
    // Dismissing clears the error in the session itself, not just the widget, so the banner has
    // nothing left to show.
    child(*view, "recording-error-dismiss")->click();
    EXPECT_EQ(view->model().error(), std::nullopt);
    EXPECT_FALSE(shows(*view, "recording-error-banner"));

    feedSilentSystemAudio(*view);
    EXPECT_TRUE(shows(*view, "system-audio-silent-banner"));
    // System audio here is the default output's monitor: no privacy setting stands in its way.
    EXPECT_EQ(child<RecordingBanner>(*view, "system-audio-silent-banner")->message().toStdString(),
              "No system audio yet. If other people on a call aren't being picked up, make sure the call plays "
              "through the default output (Keldra records that output's monitor), then start a new recording.");
    child(*view, "system-audio-dismiss")->click();
    EXPECT_FALSE(shows(*view, "system-audio-silent-banner"));
    // The computer's audio is still silent, so this tick would bring the banner back if the
    // dismissal were not remembered.
    tick(std::chrono::milliseconds(100), *view);
    EXPECT_FALSE(shows(*view, "system-audio-silent-banner")) << "dismissed for this recording";
}

// The tabs switch the content; a hidden screen drops its live lines and level and makes them again
// from the session's lines when it shows.
TEST_F(MacRecordingViewTest, TabsAndTheHiddenScreen)
{
    const auto view = makeRunningView();
    view->model().appendLiveLines(QStringLiteral("[00:00:01 - 00:00:04] Launch dates."), 0, 0, 10);
    ASSERT_NE(view->liveTranscript(), nullptr);
    EXPECT_EQ(view->liveTranscript()->model().lineCount(), 1);

    // The clicks end on the transcript, so that the live list is the content on show when the
    // screen is hidden further down.
    const std::pair<const char*, MacRecordingTab> clicks[] = {
        {"recording-tab-summary", MacRecordingTab::summary},
        {"recording-tab-notes", MacRecordingTab::notes},
        {"recording-tab-transcript", MacRecordingTab::transcript},
    };
    for (const auto& [segment, tab] : clicks) {
        child(*view, segment)->click();
        EXPECT_EQ(view->selectedTab(), tab) << segment;
    }
    EXPECT_TRUE(view->liveTranscript()->isVisible());

    // Hiding destroys the live list, so a pointer kept from before would dangle; the test asks the
    // view for it anew each time.
    view->setIsActive(false);
    EXPECT_EQ(view->liveTranscript(), nullptr);
    EXPECT_FALSE(child<MacRecordingWaveform>(*view, "recording-waveform")->isActive());
    EXPECT_FALSE(view->notes().commands().isActive());
    // This line arrives while no list exists. A count of 2 afterwards can therefore come only from
    // the session's own store.
    view->model().appendLiveLines(QStringLiteral("[00:00:05 - 00:00:08] Budget."), 1, 10, 20);
    view->setIsActive(true);
    ASSERT_NE(view->liveTranscript(), nullptr);
    EXPECT_EQ(view->liveTranscript()->model().lineCount(), 2) << "made again from the session's lines";
    EXPECT_TRUE(child<MacRecordingWaveform>(*view, "recording-waveform")->isActive());
    EXPECT_TRUE(view->notes().commands().isActive());
}

// Typed notes go to the session and count their words; the participants box folds under the
// setting the memory screen shares.
TEST_F(MacRecordingViewTest, NotesAndParticipants)
{
    const auto view = makeRunningView();
    child(*view, "recording-tab-notes")->click();
    auto* editor = child<MacRichTextEditor>(*view, "recording-notes-editor");
    EXPECT_EQ(editor->placeholderText(), "Take meeting notes…");
    EXPECT_TRUE(editor->document()->isEmpty());
    // Typed with a format on, the notes are the editor's Markdown.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& typed = {}) {
        // The event goes straight to the editor, so the result does not depend on which widget or
        // window has the focus.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(editor, &event);
    };
    // The two spaces at the end are deliberate: both survive in the Markdown, yet the count is
    // three words, "Ship", "on" and "**Tuesday**".
    for (const QChar character : QStringLiteral("Ship on  "))
        press(0, Qt::NoModifier, character);
    press(Qt::Key_B, Qt::ControlModifier);
    for (const QChar character : QStringLiteral("Tuesday"))
        press(0, Qt::NoModifier, character);
    EXPECT_EQ(editor->toPlainText(), "Ship on  Tuesday");
    // The first fragment of the first block is the plain run before the bold word, so its font
    // shows which format typing began with.
    const QTextFragment first = editor->document()->begin().begin().fragment();
    EXPECT_EQ(first.charFormat().font().family(), RichTextFormats::body().chars.font().family())
        << "typing into the empty notes starts a body paragraph";
    EXPECT_EQ(view->notes().meetingNotes(), "Ship on  **Tuesday**");
    EXPECT_EQ(text(*view, "recording-notes-word-count"), "3 words");
    EXPECT_EQ(view->model().editedNotes().local, QStringLiteral("Ship on  **Tuesday**"));

    // The box edits the session's list; a recording has no invitees to offer.
    MacMemoryParticipantsBox* box = view->notes().participants();
    EXPECT_FALSE(box->collapsed());
    auto* field = child<QLineEdit>(*view, "memory-participants-add");
    EXPECT_EQ(field->placeholderText(), "Add who was there…");
    // An address without a name gets one from the part before the at sign, as the expected
    // attendee shows. Return commits the entry and empties the field for the next.
    field->setText(QStringLiteral("ana@acme.io"));
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &returnKey);
    EXPECT_EQ(view->model().attendees(), QStringList{QStringLiteral("ana<ana@acme.io>")});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(shows(*view, "memory-participants-add-invitees"));
    child<QToolButton>(*view, "memory-participants-toggle")->click();
    // The key is spelled out so that the stored name itself is checked; a renamed key would lose
    // the choice people have already made.
    EXPECT_TRUE(Defaults::shared().boolValue(QStringLiteral("memoryParticipantsCollapsed")));
    EXPECT_TRUE(waitUntil([&] { return !shows(*view, "memory-participants-add"); })) << "the row folds away";
}

// Saving and summarising replace the header and tabs with the processing view; the completed
// memory turns the recording's tab into the memory's tab.
TEST_F(MacRecordingViewTest, ProcessingAndCompletion)
{
    const auto view = makeRunningView();
    // Taken while the recording runs, because the id is compared only after the account has
    // stopped recording.
    const QString recordingTab = *appState.account().recordingTabId();
    auto* processing = child<QWidget>(*view, "recording-processing");
    // The flags are set by hand, so the screen goes through its states without a commit or a
    // summary being run.
    view->model().setIsCommitting(true);
    EXPECT_TRUE(processing->isVisible());
    EXPECT_FALSE(shows(*view, "recording-status"));
    EXPECT_EQ(text(*view, "recording-processing-title"), "Saving recording...");
    EXPECT_FALSE(shows(*view, "recording-processing-count"));
    // One call with two lines parted by a line break counts as two segments. Before it the count
    // was hidden, as there was nothing to count.
    view->model().appendLiveLines(QStringLiteral("[00:00:01 - 00:00:02] One.\n[00:00:02 - 00:00:03] Two."), 0, 0, 3);
    EXPECT_EQ(text(*view, "recording-processing-count"), "2 segments transcribed");
    view->model().setIsCommitting(false);
    view->model().setIsSummarizing(true);
    EXPECT_EQ(text(*view, "recording-processing-title"), "Generating summary...");
    view->model().setIsSummarizing(false);
    EXPECT_FALSE(processing->isVisible());

    view->model().setCompletedMemoryId(std::nullopt);
    EXPECT_TRUE(appState.account().isRecording()) << "no memory, nothing happens";
    // The tab keeps its id and only its item changes, so the tab is turned into the memory's in
    // place and no second one is opened.
    view->model().setCompletedMemoryId(QStringLiteral("memory-1"));
    EXPECT_FALSE(appState.account().isRecording());
    ASSERT_TRUE(appState.activeTab().has_value());
    EXPECT_EQ(appState.activeTab()->id, recordingTab);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("memory-1"));
    EXPECT_EQ(appState.activeTab()->section, MacSection::memories);
}

// The inputs row shows for a capture type that asks for inputs; Done with a required input empty
// asks for it first, and going on from the sheet finishes anyway.
TEST_F(MacRecordingViewTest, CaptureInputsAndTheMissingInputsSheet)
{
    const auto view = makeRunningView();
    // The type without inputs stands between two that have them, so the row has to show, hide and
    // show again.
    const std::pair<MemoryType, bool> types[] = {
        {MemoryType::oneOnOne, true}, {MemoryType::meeting, false}, {MemoryType::jobInterview, true}};
    for (const auto& [type, hasInputs] : types) {
        view->model().setCaptureType(type);
        EXPECT_EQ(shows(*view, "recording-capture-inputs"), hasInputs) << memory_type::contextPackId(type).toStdString();
    }
    tick(std::chrono::seconds(6), *view);
    // The loop left the type at jobInterview, and its inputs were never filled in. Six seconds
    // have been recorded, so Done is there to be clicked.
    child(*view, "recording-done")->click();
    ASSERT_NE(view->missingInputsSheet(), nullptr) << "company and role are required";
    EXPECT_TRUE(view->model().isRecording()) << "nothing finished yet";
    child(*view->missingInputsSheet(), "capture-missing-skip")->click();
    EXPECT_EQ(view->missingInputsSheet(), nullptr);
    // The sheet is gone when the click returns, but the recorder stops asynchronously and has to
    // be waited for.
    EXPECT_TRUE(waitUntil([&] { return !view->recorder().isRecording(); })) << "finished without the inputs";
}

// The sheet's window follows the sheet: once the 1:1's counterpart is typed, the title asks for the
// details, which takes a second line where it wraps, and the window grows to hold it and the row.
TEST_F(MacRecordingViewTest, TheMissingInputsWindowHoldsItsSheetAsTheTitleChanges)
{
    const auto view = makeRunningView();
    view->show();
    view->model().setCaptureType(MemoryType::oneOnOne);
    tick(std::chrono::seconds(6), *view);
    child(*view, "recording-done")->click();
    CaptureMissingInputsSheet* sheet = view->missingInputsSheet();
    ASSERT_NE(sheet, nullptr);
    auto* title = child<QLabel>(*sheet, "capture-missing-title");
    auto* form = child<QWidget>(*sheet, "capture-inputs-form");
    // True when nothing is cut off: the title has the height its wrapped text needs at its present
    // width, the form has at least its preferred height, and the sheet lies wholly within its
    // window.
    const auto holdsAll = [&] {
        return title->height() >= title->heightForWidth(title->width()) && form->height() >= form->sizeHint().height()
            && sheet->window()->rect().contains(sheet->geometry());
    };
    // Polled rather than checked once, because the window takes its size over several turns of the
    // event loop.
    EXPECT_TRUE(waitUntil(holdsAll)) << "as it opens";
    auto* name = sheet->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    // Typed with the focus, the row stays.
    ASSERT_TRUE(waitUntil([&] { return sheet->window()->isActiveWindow(); }));
    // A widget gets the keyboard focus only in the active window, hence the wait before this.
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Dana"));
    ASSERT_EQ(title->text(), QStringLiteral("A few details for your 1:1 notes"));
    EXPECT_TRUE(waitUntil(holdsAll)) << "every line of the title and the row show";
    // Going on from the sheet ends the recording, so the test does not leave with one still
    // running.
    child(*sheet, "capture-missing-skip")->click();
    EXPECT_TRUE(waitUntil([&] { return !view->recorder().isRecording(); }));
}

// The silence watch runs while the session records; its keep counts silence afresh from now (never
// back), and its stop is Done's: missing required inputs still stop it at the sheet.
TEST_F(MacRecordingViewTest, TheSilenceWatchAnswersAsTheScreenDoes)
{
    const auto view = makeRunningView();
    RecordingSilenceAlert& alert = view->silenceAlert();
    EXPECT_TRUE(alert.isWatching());
    tick(std::chrono::seconds(20), *view);
    NoSpeechTracker& tracker = view->model().noSpeech();
    // Twenty seconds are recorded by now. A mark of 0 moves up to 20, while one of 100 is already
    // later and stays: the larger value wins.
    const std::pair<double, double> keeps[] = {{0, 20}, {100, 100}};
    for (const auto& [keptAt, after] : keeps) {
        tracker.keptAt = keptAt;
        alert.answer(QStringLiteral("KEEP_RECORDING"));
        EXPECT_EQ(tracker.keptAt, after) << keptAt;
    }
    // The type is changed before the stop is answered, so that required inputs are missing when it
    // arrives.
    view->model().setCaptureType(MemoryType::jobInterview);
    alert.answer(QStringLiteral("STOP_RECORDING"));
    EXPECT_NE(view->missingInputsSheet(), nullptr);
    EXPECT_TRUE(view->model().isRecording());
    // The stop got no further than the sheet, so the recording still runs and Cancel is what ends
    // it, and the watch with it.
    child(*view, "recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->model().isRecording(); }));
    EXPECT_FALSE(alert.isWatching());
}

// Where the desktop's notifications show no buttons, the warning and its choices show on the screen,
// and each choice answers as the notification's would; a server with buttons takes them back.
TEST_F(MacRecordingViewTest, WithoutNotificationButtonsTheWarningsChoicesShowOnTheScreen)
{
    PrivateNotificationBus bus;
    if (!bus.start())
        GTEST_SKIP() << "needs dbus-daemon";
    // A notification server names "actions" among its capabilities when it can show buttons. This
    // one offers only "body", so the choices have to appear on the screen.
    bus.server->capabilities = {QStringLiteral("body")};
    MacRecordingView::Services services{};
    services.notificationBus = *bus.clientBus;
    const auto view = makeRunningView(std::move(services));
    RecordingSilenceAlert& alert = view->silenceAlert();
    NoSpeechTracker& tracker = view->model().noSpeech();
    // The reply decides where the choices go, so no warning is raised before the server has been
    // asked.
    ASSERT_TRUE(waitUntil([&] { return bus.server->callsNamed("GetCapabilities") == 1; }));
    tick(std::chrono::seconds(20), *view);
    const auto silentUntil = [&](double end) {
        // Adds one chunk without speech that covers the 300 seconds up to end, under the next free
        // index, then runs the check at once instead of waiting for its timer. An end of 300 gives
        // a chunk from 0 to 300.
        tracker.chunks[std::int64_t(tracker.chunks.size())] = {end - 300, end, false};
        runTask(alert.check());
    };
    const auto banner = [&] { return child<RecordingBanner>(*view, "recording-auto-stop-banner"); };

    silentUntil(300);
    ASSERT_EQ(alert.posted(), RecordingSilenceAlert::Warning::noSpeech);
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(banner()->message(), "No speech detected\nThis recording will stop in 5 minutes.");
    EXPECT_EQ(child(*banner(), "recording-auto-stop-KEEP_RECORDING")->text(), "Keep Recording");
    EXPECT_TRUE(shows(*banner(), "recording-auto-stop-STOP_RECORDING"));
    child(*banner(), "recording-auto-stop-KEEP_RECORDING")->click();
    // The mark is the recorded time, which tick brought to 20, and not the end of the chunk at
    // 300.
    EXPECT_EQ(tracker.keptAt, 20);
    EXPECT_FALSE(banner()->isVisible()) << "answered";
    runTask(alert.check());
    EXPECT_EQ(alert.posted(), std::nullopt) << "silent afresh from now";

    // This chunk runs from 320 to 620, wholly after the mark at 20, so a full 300 seconds of new
    // silence raise the next warning.
    silentUntil(620);
    EXPECT_TRUE(banner()->isVisible()) << "the next warning";
    view->model().setCaptureType(MemoryType::jobInterview);
    // The button stops the recording by the same way as Done, so the empty inputs of a job
    // interview hold it at the sheet and the session goes on.
    child(*banner(), "recording-auto-stop-STOP_RECORDING")->click();
    EXPECT_NE(view->missingInputsSheet(), nullptr) << "stops as Done does";
    EXPECT_FALSE(banner()->isVisible());

    // The desktop's server is replaced by one that shows buttons: asked again, it takes the choices.
    ASSERT_TRUE(bus.replaceServer({QStringLiteral("actions"), QStringLiteral("body")}));
    // The new server's capabilities arrive later; until then the alert would still send its
    // choices to the screen.
    ASSERT_TRUE(waitUntil([&] { return alert.center().showsActions(); }));
    // The recorded time is now 720 seconds, and keeping sets the mark there. The chunk added below
    // runs from 800 to 1100, so it lies after the mark and warns again.
    tick(std::chrono::seconds(700), *view);
    alert.answer(QStringLiteral("KEEP_RECORDING"));
    runTask(alert.check());
    EXPECT_EQ(alert.posted(), std::nullopt);
    silentUntil(1100);
    // A warning is up, as before, yet the banner stays hidden; only the place of the choices has
    // changed.
    EXPECT_EQ(alert.posted(), RecordingSilenceAlert::Warning::noSpeech) << tracker.silentSeconds(tracker.keptAt);
    EXPECT_FALSE(banner()->isVisible()) << "the notification offers them";
    child(*view, "recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->model().isRecording(); }));
}

// Choosing a microphone stores it for the next recording before the switch.
TEST_F(MacRecordingViewTest, ChoosingAMicrophoneRemembersIt)
{
    const auto view = makeRunningView();
    QMenu* menu = child<QToolButton>(*view, "recording-microphone")->menu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->data().toBool()) << "the microphone in use";
    menu->actions()[1]->trigger();
    EXPECT_EQ(appState.account().preferredRecordingDeviceUID(), QStringLiteral("desk-mic"));
    // Device 8 is the Desk Microphone of SetUp. The engine is bound to it as soon as the pick
    // returns, so no wait is needed.
    EXPECT_EQ(hardware.lastEngine()->boundDevice, AudioDeviceID(8));
}

// Cancel while the start still waits, or the screen going then, leaves no capture running and
// nothing holding up an account switch, once the start resumes.
TEST_F(MacRecordingViewTest, LeavingDuringTheStartLeavesNoCapture)
{
    // Both ways of leaving share one fixture, so each round starts its recording and ends it
    // again, and the second finds the state the first one found.
    for (const bool closeScreen : {false, true}) {
        SCOPED_TRACE(closeScreen ? "screen closed" : "Cancel");
        appState.startRecording(std::nullopt);
        // Set before the view is made, because its start asks for the microphone. makeView is used
        // as makeRunningView would wait for a recording that cannot begin yet.
        environment.gated = true;
        auto view = makeView();
        EXPECT_EQ(visibleControls(*view), "microphone cancel") << "starting: Cancel, no Pause";
        EXPECT_EQ(openLeases(), 1u) << "the start holds the recording's lease";
        if (closeScreen)
            view.reset();
        else
            child(*view, "recording-cancel")->click();
        // Only Cancel has to end the account's recording state here. With the screen closed the
        // condition is true at once, and endRecording at the bottom of the loop does that part.
        EXPECT_TRUE(waitUntil([&] { return !appState.account().isRecording() || closeScreen; }));
        // Access is granted only now, after the user has left. The zero timeout fires from the
        // event loop during the waits below, and the suspended start then has to notice that it is
        // no longer wanted.
        environment.microphoneGate.start(0);

        EXPECT_TRUE(waitUntil([&] { return openLeases() == 0; })) << "the start ends its lease";
        EXPECT_EQ(LocalWork::shared().blockingReason(), std::nullopt);
        // Either no engine was ever made or the last one is not running; both mean that nothing
        // captures.
        EXPECT_TRUE(waitUntil([&] { return !hardware.lastEngine() || !hardware.lastEngine()->running; }));
        // The pointer is empty in the round that closed the screen, so the session can be looked
        // at only after Cancel.
        if (view) {
            EXPECT_FALSE(view->model().isRecording());
            EXPECT_EQ(appState.account().activeTranscriptId(), std::nullopt);
        }
        environment.gated = false;
        appState.endRecording();
    }
}

// Cancel of a running recording stops and deletes it and ends the recording state, once however
// often it is pressed meanwhile.
TEST_F(MacRecordingViewTest, CancelEndsARunningRecording)
{
    // Counts the deletion event by its name and ignores the others, so the count is the number of
    // times the recording was reported deleted.
    class DeletedEvents final : public test::SplitRemoteLog {
    public:
        void evented(const QString& name, const QString&) override
        {
            count += name == QStringLiteral("User deleted recording") ? 1 : 0;
        }
        int count = 0;
    };
    const auto events = std::make_shared<DeletedEvents>();
    RemoteLog::install(events);
    // Declared before the view, so it is destroyed after it: the log stays installed while the
    // screen goes, and is removed even when an ASSERT leaves the test early.
    const struct Uninstall {
        ~Uninstall() { RemoteLog::install(nullptr); }
    } uninstall;
    const auto view = makeRunningView();
    child(*view, "recording-cancel")->click();
    // No events are processed between the two clicks, so the second comes while the first one's
    // work is still under way.
    child(*view, "recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !appState.account().isRecording(); }));
    ASSERT_TRUE(waitUntil([&] { return events->count > 0; }));
    // One more pass of the event loop lets a second deletion report itself, if there were one,
    // before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(events->count, 1);
    EXPECT_FALSE(view->recorder().isRecording());
    EXPECT_EQ(openLeases(), 0u);
    EXPECT_EQ(appState.account().activeTranscriptId(), std::nullopt);
}

// A screen that goes while its recording runs stops it, so that the recording file is complete.
TEST_F(MacRecordingViewTest, ClosingTheScreenStopsItsRecording)
{
    auto view = makeRunningView();
    // Gives the recording some sound to encode when it stops.
    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
    // The recorder and its file's path are noted before the view goes, as neither can be asked of
    // it afterwards. The recorder outlives the screen until its stop has finished.
    const QPointer<AudioRecorder> recorder(&view->recorder());
    const QFileInfo wav(view->recorder().audioFileURL().value_or(QString()));
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return recorder.isNull(); })) << "the recorder stops, then goes";
    // The encoded file is looked for in the recording's folder, under the same base name with only
    // the suffix changed.
    EXPECT_TRUE(QFileInfo::exists(wav.dir().filePath(wav.completeBaseName() + QStringLiteral(".m4a"))))
        << "the stop encoded the recording";
    EXPECT_EQ(openLeases(), 0u);
}

// The microphone's name follows an appearance switch while recording: light ink on the dark page,
// dark ink on the light one.
TEST_F(MacRecordingViewTest, TheMicrophoneNameFollowsAnAppearanceSwitch)
{
    // Begins in light, so that the first round is a real switch to dark on a screen already shown,
    // and the second a switch back.
    Appearance::shared().setOverride(false);
    const auto view = makeRunningView();
    const auto* microphone = child<MacMicrophoneMenu>(*view, "recording-microphone");
    for (const bool dark : {true, false}) {
        Appearance::shared().setOverride(dark);
        const QImage shot = takeScreenshot(*view, dark ? "recording-microphone-dark" : "recording-microphone-light");
        // The control's place in the view's coordinates, less the icon's width and 6 pixels on the
        // left, so that the icon's own colours do not count as ink.
        const QRect name = QRect(microphone->mapTo(view.get(), QPoint(0, 0)), microphone->size())
                               .adjusted(microphone->iconSize().width() + 6, 0, 0, 0);
        // Each starts at the far end of the 0 to 255 range, so the first pixel replaces both
        // unless it lies at that end itself.
        int lightest = 0;
        int darkest = 255;
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x <= name.right(); ++x) {
                lightest = std::max(lightest, shot.pixelColor(x, y).lightness());
                darkest = std::min(darkest, shot.pixelColor(x, y).lightness());
            }
        }
        // On a dark page the ink is the lightest thing in the rectangle, on a light page the
        // darkest, so one extreme is enough for each. Ink left over from the other appearance
        // would miss the limit.
        if (dark)
            EXPECT_GT(lightest, 160) << "the name is drawn in light ink";
        else
            EXPECT_LT(darkest, 96) << "the name is drawn in dark ink";
    }
}

// The running screen on each tab, the banners and the processing view, in light and dark.
TEST_F(MacRecordingViewTest, LightAndDarkScreenshots)
{
    hardware.systemAudio = true;
    const auto view = makeRunningView();
    feedSilentSystemAudio(*view);
    // Checked here because the helper's own assertions do not end this test, and the shots would
    // otherwise lack the banner.
    ASSERT_TRUE(shows(*view, "system-audio-silent-banner"));
    view->model().appendLiveLines(QStringLiteral("[00:00:01 - 00:00:04] Let's start with the launch dates.\n"
                                                 "[00:00:05 - 00:00:09] The first batch ships on Tuesday."),
                                  0, 0, 10);
    child<MacRichTextEditor>(*view, "recording-notes-editor")->insertPlainText(QStringLiteral("Ship on Tuesday."));
    // Takes each state twice, as name-light and name-dark, and only asks that the picture is not
    // blank; how it looks is left to the eye.
    const auto shoot = [&](const char* name) {
        QCoreApplication::processEvents(); // the layout takes the new texts' sizes
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            EXPECT_FALSE(isBlank(takeScreenshot(*view, QString::fromLatin1(name) + (dark ? "-dark" : "-light"))));
        }
    };
    shoot("recording-view");
    child(*view, "recording-tab-notes")->click();
    // Set before the notes are shot, so that the error banner is in the picture; nothing dismisses
    // it afterwards.
    view->model().setError(QStringLiteral("Couldn't switch to Desk Microphone. Still recording with USB Microphone."));
    shoot("recording-view-notes");
    child(*view, "recording-tab-summary")->click();
    shoot("recording-view-summary");
    view->model().setIsSummarizing(true);
    shoot("recording-view-processing");
    // Takes the processing state back, so that the view closes as an ordinary running recording.
    view->model().setIsSummarizing(false);
}

} // namespace
} // namespace keldra::test
