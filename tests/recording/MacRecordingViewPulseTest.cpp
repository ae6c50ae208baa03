#include "app/AppState.h"
#include "audio/AudioHardware.h"
#include "audio/AudioRecorder.h"
#include "audio/PulseTestServer.h"
#include "core/Defaults.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingView.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra::test {
namespace {

// Plays speech into a sink while the main thread keeps serving events.
void speakWhileServing(const QString& sink, const QString& text)
{
    QProcess speech;
    speech.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("espeak-ng --stdout \"$1\" | paplay -d \"$2\""),
                                        QStringLiteral("speak"), text, sink});
    ASSERT_TRUE(waitUntil([&] { return speech.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    ASSERT_EQ(speech.exitCode(), 0) << speech.readAllStandardError().toStdString();
}

// On the session's sound server, a user records speech with the computer's audio, pauses and
// resumes, loses the microphone, stops, and finds the M4A with the two sources beside it and the
// speech in the transcript lines, recognised on the device.
TEST(MacRecordingViewPulseTest, ARecordingThroughPauseAndAnUnpluggedMicrophoneIsSavedAsAnM4A)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of tests/support/with-pulse";
    bool loaded = false;
    const QString usbMic = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("source_name=keldra_usb_mic"),
                                  QStringLiteral("master=keldra_mic_feed.monitor"),
                                  QStringLiteral("source_properties=device.description=USBMic")},
                                 &loaded).trimmed();
    ASSERT_TRUE(loaded);
    pactl({QStringLiteral("set-default-source"), QStringLiteral("keldra_usb_mic")});

    const QString engineKey = QStringLiteral("keldra_transcription_engine");
    Defaults::shared().setString(engineKey, QStringLiteral("apple_speech"));
    // The device's recognizer speaks the user's language: here US English.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, AudioHardware::system(), true);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.model().isRecording() || view.model().error(); }));
    ASSERT_TRUE(view.model().isRecording()) << view.model().error().value_or(QString()).toStdString();
    ASSERT_EQ(view.recorder().micDeviceInfo()->name, QStringLiteral("USBMic"));

    speakWhileServing(QStringLiteral("keldra_mic_feed"), QStringLiteral("The quarterly figures went out on time"));
    speakWhileServing(QStringLiteral("keldra_speakers"), QStringLiteral("Thanks, that works for us"));

    view.findChild<QPushButton*>("recording-pause")->click();
    EXPECT_TRUE(view.recorder().isPaused());
    view.findChild<QPushButton*>("recording-pause")->click();
    ASSERT_TRUE(waitUntil([&] { return !view.recorder().isPaused(); }));

    pactl({QStringLiteral("unload-module"), usbMic});
    ASSERT_TRUE(waitUntil([&] { return view.recorder().micDeviceInfo()->name == QStringLiteral("Microphone"); },
                          std::chrono::seconds(20)));
    speakWhileServing(QStringLiteral("keldra_mic_feed"), QStringLiteral("Still here on the other microphone"));

    // Done, with no backend to commit to: the recording stops and its files stay.
    auto* done = view.findChild<QPushButton*>("recording-done");
    ASSERT_TRUE(waitUntil([&] { return done->isVisible(); }, std::chrono::seconds(30))) << "after five seconds";
    done->click();
    ASSERT_TRUE(waitUntil([&] { return !view.recorder().isRecording() && !view.model().isCommitting(); },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(view.recorder().audioFileURL().has_value());
    const QFileInfo saved(*view.recorder().audioFileURL());
    EXPECT_EQ(saved.suffix(), "m4a");
    EXPECT_GT(saved.size(), 1000) << "seconds of speech, encoded";
    ASSERT_TRUE(view.recorder().savedSourcesFileURL().has_value());
    EXPECT_EQ(QFileInfo(*view.recorder().savedSourcesFileURL()).suffix(), "m4a");
    ASSERT_TRUE(waitUntil([&] { return view.model().pendingChunks() == 0; }, std::chrono::seconds(60)));
    // Cut every 3 s, the words are the recognizer's own guesses; that they arrive, in order, is what
    // this road shows.
    const auto& lines = view.model().transcriptLines();
    EXPECT_FALSE(lines.empty()) << "the speech became lines";
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return a.chunkIndex < b.chunkIndex;
    }));
    Defaults::shared().remove(engineKey);
    QLocale::setDefault(before);
    const auto anchor = view.recorder().sourceSessionAnchor();
    ASSERT_TRUE(anchor.has_value());
    EXPECT_GE(anchor->pauses.size(), 2u) << "the user's pause and the microphone's switch";
}

} // namespace
} // namespace keldra::test
