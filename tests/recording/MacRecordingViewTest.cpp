#include "app/AccountState.h"
#include "app/AppState.h"
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "core/Defaults.h"
#include "recording/GrantingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingView.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Phase = MacRecordingView::Phase;

// The on-device engine, answering every chunk at once with its start.
class EchoEngine final : public TranscriptionEngine {
public:
    QCoro::Task<QString> transcribe(QByteArray, std::int64_t chunkIndex, double, double) override
    {
        co_return QStringLiteral("heard chunk %1").arg(chunkIndex);
    }
    QCoro::Task<QString> transcribe(QByteArray wav, std::int64_t index, double start, double end,
                                    ChunkSourceContext) override
    {
        return transcribe(std::move(wav), index, start, end);
    }
};

class EchoEnvironment final : public GrantingEnvironment {
public:
    std::optional<QString> localWhisperModelPath() override { return QStringLiteral("/models/echo.bin"); }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override
    {
        return std::make_unique<EchoEngine>();
    }
};

class MacRecordingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 7;
        hardware.systemAudio = false;
        appState.startRecording(std::nullopt);
        Defaults::shared().setString(engineKey, QStringLiteral("local_whisper"));
    }
    void TearDown() override { Defaults::shared().remove(engineKey); }

    std::unique_ptr<MacRecordingView> makeView()
    {
        auto view = std::make_unique<MacRecordingView>(appState, hardware, true, nullptr, clock, environment);
        view->resize(480, 360);
        view->show();
        return view;
    }

    static QPushButton* button(QWidget& view, const char* name)
    {
        return view.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static std::string text(QWidget& view, const char* name)
    {
        return view.findChild<QLabel*>(QString::fromLatin1(name))->text().toStdString();
    }
    // The buttons a person sees, in order.
    static std::string visibleButtons(QWidget& view)
    {
        QStringList names;
        for (const char* name : {"recording-pause", "recording-resume", "recording-stop", "recording-done"}) {
            if (button(view, name)->isVisible())
                names.append(QString::fromLatin1(name).section(u'-', 1));
        }
        return names.join(u' ').toStdString();
    }

    const QString engineKey = QStringLiteral("keldra_transcription_engine");
    FakeAudioHardware hardware;
    TestClock clock;
    EchoEnvironment environment;
    AppState appState;
};

// Made for a new recording, the view starts it; Pause and Resume drive the recorder and the
// labels follow; Stop saves, the final chunk shows as a transcript line, and Done gives the tab back.
TEST_F(MacRecordingViewTest, RunsARecordingFromStartToDone)
{
    const auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return view->phase() != Phase::starting; }));
    ASSERT_EQ(view->phase(), Phase::recording) << text(*view, "recording-message");
    AudioRecorder& recorder = view->recorder();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(text(*view, "recording-title"), "Recording");
    EXPECT_EQ(visibleButtons(*view), "pause stop");

    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
    auto* level = view->findChild<QProgressBar*>("recording-level");
    EXPECT_TRUE(waitUntil([&] { return level->value() > 0; })) << "the level follows the microphone";
    clock.advance(std::chrono::seconds(65));
    recorder.durationTick();
    EXPECT_EQ(text(*view, "recording-duration"), "1:05");

    button(*view, "recording-pause")->click();
    EXPECT_TRUE(recorder.isPaused());
    EXPECT_EQ(text(*view, "recording-title"), "Paused");
    EXPECT_EQ(visibleButtons(*view), "resume stop");

    button(*view, "recording-resume")->click();
    ASSERT_TRUE(waitUntil([&] { return !recorder.isPaused(); }));
    EXPECT_EQ(text(*view, "recording-title"), "Recording");
    EXPECT_EQ(visibleButtons(*view), "pause stop");

    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
    button(*view, "recording-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::saved; }));
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_TRUE(recorder.audioFileURL().has_value());
    const QFileInfo saved(*recorder.audioFileURL());
    EXPECT_TRUE(saved.exists());
    EXPECT_EQ(text(*view, "recording-message"), "Saved to");
    EXPECT_EQ(text(*view, "recording-path"), saved.filePath().toStdString());
    ASSERT_TRUE(waitUntil([&] { return !view->model().transcriptLines().empty(); }));
    EXPECT_EQ(text(*view, "recording-lines"), "0:00  heard chunk 0") << "the engine's text, at the chunk's start";
    EXPECT_EQ(visibleButtons(*view), "done");
    EXPECT_TRUE(appState.account().isRecording()) << "the recording ends only when the user is done";

    button(*view, "recording-done")->click();
    EXPECT_FALSE(appState.account().isRecording());
    EXPECT_EQ(appState.account().recordingTabId(), std::nullopt);
}

// A start that fails shows its sentence and a way back out of the recording.
TEST_F(MacRecordingViewTest, AFailedStartShowsWhyAndGoesBack)
{
    hardware.engineStartFailures = 1;
    const auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::failed; }));
    EXPECT_EQ(text(*view, "recording-title"), "Couldn't start recording");
    EXPECT_EQ(text(*view, "recording-message"), "Failed to start recording: The engine could not start");
    EXPECT_EQ(visibleButtons(*view), "done");
    EXPECT_EQ(button(*view, "recording-done")->text(), "Back");

    button(*view, "recording-done")->click();
    EXPECT_FALSE(appState.account().isRecording());
}

// A screen that goes while its recording runs stops it, so that the recording file is complete.
TEST_F(MacRecordingViewTest, ClosingTheScreenStopsItsRecording)
{
    auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::recording; }));
    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
    const QPointer<AudioRecorder> recorder(&view->recorder());
    const QFileInfo wav(view->recorder().audioFileURL().value_or(QString()));
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return recorder.isNull(); })) << "the recorder stops, then goes";
    EXPECT_TRUE(QFileInfo::exists(wav.dir().filePath(wav.completeBaseName() + QStringLiteral(".m4a"))))
        << "the stop encoded the recording";
}

TEST(MacRecordingViewTextTest, Durations)
{
    const std::pair<double, const char*> durations[] = {
        {0, "0:00"}, {9.99, "0:09"}, {65, "1:05"}, {3600, "60:00"}, {-3, "0:00"}, {std::nan(""), "0:00"},
    };
    for (const auto& [seconds, shown] : durations)
        EXPECT_EQ(MacRecordingView::durationText(seconds), shown) << seconds;
}

// The running and the saved screen, in light and dark, for a look.
TEST_F(MacRecordingViewTest, LightAndDarkScreenshots)
{
    const auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::recording; }));
    ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.4f, 4096));
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QProgressBar*>("recording-level")->value() > 0; }));
    clock.advance(std::chrono::seconds(83));
    view->recorder().durationTick();
    view->model().appendLiveLines(QStringLiteral("[00:00:01 - 00:00:04] Let's start with the launch dates.\n"
                                                 "[00:00:05 - 00:00:09] The first batch ships on Tuesday."),
                                  0, 0, 10);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*view, dark ? "recording-view-dark" : "recording-view-light")));
    }
    button(*view, "recording-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return view->phase() == Phase::saved; }));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*view, dark ? "recording-saved-dark" : "recording-saved-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
