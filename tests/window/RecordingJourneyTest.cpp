/*
 * Takes a recording from the quick-capture button to its two endings, a saved memory or a cancel,
 * with scripted audio hardware, a hand-moved clock and a microphone prompt that a timer can hold.
 * SetUp registers a factory that gives these to the recording screen before the window is shown,
 * and record() then starts a recording from the Memories page. The first test follows the result
 * into the account's local database. The second checks that no capture and no registered local
 * work remain.
 */
#include "support/MainWindowFixture.h"

#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/views/MacAppRoot.h"
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "auth/LocalWork.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "memories/views/MacMemoryDetailView.h"
#include "recording/RecordingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingView.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/TestClock.h"
#include "sync/ShapeSyncManager.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <sandcell/NextTimeout.h>

#include <QPushButton>
#include <QTimer>

#include <qcorosignal.h>

namespace keldra::test {
namespace {

// The program's own engines and permissions, but a microphone prompt the test can hold open, as a
// slow prompt would.
class HeldPromptEnvironment final : public RecordingEnvironment {
public:
    // Single-shot, so one start of the timer gives one timeout and does not go on to answer later
    // prompts.
    HeldPromptEnvironment() { gate.setSingleShot(true); }

    // The flag is read once, when access is asked for. Clearing it afterwards does not release a
    // request already waiting; only a timeout of the gate does, and this class never starts that
    // timer itself.
    QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder&) override
    {
        if (held) {
            QTimer* waiting = &gate;
            co_await sandcell::NextTimeout(waiting);
        }
        co_return true;
    }
    std::unique_ptr<TranscriptionEngine> makeCloudEngine(std::shared_ptr<APIClient> client, QString memoryId,
                                                         QString sessionId, CloudTranscriptionModel model) override
    {
        return standard().makeCloudEngine(std::move(client), std::move(memoryId), std::move(sessionId), model);
    }
    QCoro::Task<bool> requestSpeechAuthorization() override { co_return true; }
    // With no speech engine, no Whisper model path and no Whisper engine, the cloud engine is the
    // only one this environment can supply.
    std::unique_ptr<TranscriptionEngine> makeAppleSpeechEngine() override { return nullptr; }
    std::optional<QString> localWhisperModelPath() override { return std::nullopt; }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override { return nullptr; }

    bool held = false;
    QTimer gate;
};

// A signed-in user records from the Memories page against the stand-in, on a scripted microphone.
class RecordingJourneyTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The id given here must match defaultInput below, so that the default input names a
        // device that exists.
        hardware.addMicrophone(3, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 3;
        hardware.systemAudio = false;
        // Registered before the window is shown, so that a recording screen opened from it gets
        // the fixture's hardware, clock and environment. The factory captures the fixture, so it
        // may run only while the fixture lives.
        ScreenRegistry::shared().registerRecordingScreen([this](const MacViewEnvironment& env, bool isActive,
                                                                QWidget* parent) {
            const std::shared_ptr<ShapeSyncManager> sync = env.shapeSyncManager();
            MacRecordingView::Services services{env.apiClient(), sync ? sync->database() : nullptr, &env.authState};
            return new MacRecordingView(env.appState, hardware, isActive, parent, clock, environment,
                                        std::move(services));
        });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // signed-in user and a main view.
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        showRoot();
        ASSERT_NE(mainView(), nullptr);
        mainView()->sidebar()->item(MacSection::memories)->click();
    }

    MacDetailPaneView* detailPane() const { return mainView()->detailPane(); }

    // Gives null for a null view, and also when no child has both the name and the widget type; a
    // widget that is not a push button needs its type spelled out.
    template <class Widget = QPushButton>
    static Widget* child(QWidget* view, const char* name)
    {
        return view ? view->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
    }

    // Must be called with the Memories page showing. ASSERT macros need a void function, so the
    // checks here are EXPECTs and the caller asserts the returned pointer.
    MacRecordingView* record()
    {
        auto* memories = qobject_cast<MacMemoriesEmptyView*>(detailPane()->content());
        EXPECT_NE(memories, nullptr) << "the Memories page shows";
        child(memories, "quick-capture")->click();
        // The account counts as recording from the click on, even while the microphone prompt is
        // unanswered; the model's own isRecording() turns true later.
        EXPECT_TRUE(app().account().isRecording());
        auto* recording = detailPane()->recordingView<MacRecordingView>();
        EXPECT_NE(recording, nullptr);
        return recording;
    }

    FakeAudioHardware hardware;
    TestClock clock;
    HeldPromptEnvironment environment;
};

// Record, speak, Done: the screen shows the saving, the recording's tab turns to the new memory, and
// the stand-in's committed row replaces the optimistic one over sync.
TEST_F(RecordingJourneyTest, DoneTurnsTheTabToTheNewMemory)
{
    MacRecordingView* recording = record();
    ASSERT_NE(recording, nullptr);
    // Copied while the recording runs, to compare with the memory's tab once the recording is
    // over.
    const QString recordingTab = *app().account().recordingTabId();
    EXPECT_TRUE(recording->isVisible());
    ASSERT_TRUE(waitUntil([&] { return recording->model().isRecording(); }))
        << recording->model().error().value_or(QString()).toStdString();
    EXPECT_TRUE(hardware.lastEngine()->running);
    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 48000));
    // Six seconds pass on the test clock alone, and the tick is called by hand so the recorder
    // takes in the new time without a real wait.
    clock.advance(std::chrono::seconds(6));
    recording->recorder().durationTick();

    child(recording, "recording-done")->click();
    // Checked with no wait, straight after the click, since the saving view goes away once the
    // recording ends.
    EXPECT_TRUE(child<QWidget>(recording, "recording-processing")->isVisible()) << "Saving recording...";
    ASSERT_TRUE(waitUntil([&] { return !app().account().isRecording(); }, std::chrono::seconds(20)));

    EXPECT_EQ(detailPane()->recordingView<MacRecordingView>(), nullptr);
    auto* memory = qobject_cast<MacMemoryDetailView*>(detailPane()->content());
    ASSERT_NE(memory, nullptr) << "the tab shows the memory";
    // The same id shows that the tab was turned to the memory, not closed and replaced by another.
    EXPECT_EQ(memory->tabId(), recordingTab);
    EXPECT_EQ(app().activeTab()->itemId, memory->memoryId());
    EXPECT_FALSE(hardware.lastEngine()->running);

    const std::shared_ptr<AppDatabase> database = model->deps()->shapeSyncManager()->database();
    ASSERT_NE(database, nullptr);
    // The summary the stop asks for moves processingStatus on at once (pending, processing, done), so
    // only what the commit alone writes tells its row arrived: the transcript and status "done".
    const auto synced = [&] {
        // A missing row just means another poll. A row with status "done" but a NULL rawOutput is
        // still refused; processingStatus "processing", status "done" and a transcript present is
        // accepted.
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement row(db, "SELECT processingStatus, status, rawOutput FROM transcript WHERE id = ?");
            row.bind(1, memory->memoryId().toStdString());
            return row.executeStep() && row.getColumn(0).getString() != "recording"
                && row.getColumn(1).getString() == "done" && !row.getColumn(2).isNull();
        });
    };
    EXPECT_TRUE(waitUntil(synced));
}

// Cancel while the start still waits at the microphone prompt: the Memories page again, and once
// the prompt answers no capture begins and nothing holds up an account switch. A second recording
// cancelled while it runs ends the same way.
TEST_F(RecordingJourneyTest, CancelDuringTheStartLeavesNoCapture)
{
    // Set before record(), because the start reads the flag when it asks for the microphone.
    environment.held = true;
    MacRecordingView* starting = record();
    ASSERT_NE(starting, nullptr);
    child(starting, "recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !app().account().isRecording(); }));
    ASSERT_TRUE(waitUntil([&] { return detailPane()->recordingView<MacRecordingView>() == nullptr; }));
    EXPECT_NE(qobject_cast<MacMemoriesEmptyView*>(detailPane()->content()), nullptr) << "back to the Memories page";
    // The timeout fires when the wait below runs the event loop, so access is granted only after
    // the cancel. That is the order under test: a late yes must not begin a capture.
    environment.gate.start(0);
    ASSERT_TRUE(waitUntil([&] { return LocalWork::shared().active().empty(); }));
    EXPECT_EQ(AppModel::accountSwitchBlockReason(), std::nullopt);
    // Both outcomes are fine here: the cancelled start may never have made an engine, or may have
    // left one that is not running.
    EXPECT_TRUE(!hardware.lastEngine() || !hardware.lastEngine()->running);

    environment.held = false;
    MacRecordingView* running = record();
    ASSERT_NE(running, nullptr);
    // Waiting for the model makes this cancel meet a running capture, where the first one met a
    // start still in progress.
    ASSERT_TRUE(waitUntil([&] { return running->model().isRecording(); }));
    child(running, "recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !app().account().isRecording(); }));
    EXPECT_TRUE(waitUntil([&] { return LocalWork::shared().active().empty(); }));
    EXPECT_FALSE(hardware.lastEngine()->running);
}

} // namespace
} // namespace keldra::test
