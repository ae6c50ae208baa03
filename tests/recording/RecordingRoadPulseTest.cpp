/*
 * Drives MacRecordingView from a started recording to its end, with TestBackend's server answering
 * the program's requests. Three roads are run: transcription by that server, transcription by an
 * on-device engine, and Cancel. The two that save need a PulseAudio server, since sound is played
 * into keldra_mic_feed and recorded through AudioHardware::system(); Cancel runs on
 * FakeAudioHardware. Each test calls AppState::startRecording before it builds the view, waits for
 * the model to record, clicks a button found by its object name, then checks what reached the
 * server, the database or AppState. The engine setting and LocalWork::shared() are shared beyond a
 * single test.
 */
#include "app/AccountState.h"
#include "app/AppState.h"
#include "audio/AudioHardware.h"
#include "audio/FakeAudioHardware.h"
#include "audio/PulseTestServer.h"
#include "auth/LocalWork.h"
#include "core/Defaults.h"
#include "devserver/ShapeLog.h"
#include "devserver/TranscribeRoutes.h"
#include "recording/GrantingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingView.h"
#include "speech/ModelHubFixture.h"
#include "speech/SpeechFixture.h"
#include "speech/WhisperModelManager.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QProcess>
#include <QPushButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra::test {
namespace {

// The whole road as a user takes it against the stand-in: Record, speak into the microphone, Stop;
// the chunks come back as ordered lines, the recording is committed once, its audio uploaded and
// its summary asked for, the memory's row reaches the shape log the program syncs from, and the
// recording's tab turns to the memory.
TEST(RecordingRoadPulseTest, SpeechBecomesASavedSummarisedMemory)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of tests/support/with-pulse";
    TestBackend backend;
    // This answer is shorter than the sentence spoken below, which goes on with "for next year",
    // so the later check of the first line's text shows that it came from the server and not from
    // a recogniser.
    backend.server().setTranscriptText("We agreed on the budget.");
    Defaults::shared().setString(QStringLiteral("keldra_transcription_engine"), QStringLiteral("cloud"));
    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, AudioHardware::system(), true, nullptr, Clock::system(),
                          RecordingEnvironment::standard(),
                          {backend.sharedClient(), std::make_shared<AppDatabase>(QStringLiteral("local.test/road"))});
    view.show();
    // An error ends the wait too, so a failed start is reported by the next line with the model's
    // own message instead of a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return view.model().isRecording() || view.model().error(); }));
    ASSERT_TRUE(view.model().isRecording()) << view.model().error().value_or(QString()).toStdString();

    QProcess speech;
    // After -c and the script, sh takes "speak" as $0 and the sentence as $1; the quotes around $1
    // keep its spaces within one argument for espeak-ng.
    speech.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("espeak-ng --stdout \"$1\" | paplay -d keldra_mic_feed"),
                                        QStringLiteral("speak"), QStringLiteral("We agreed on the budget for next year")});
    ASSERT_TRUE(waitUntil([&] { return speech.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    auto* done = view.findChild<QPushButton*>("recording-done");
    ASSERT_TRUE(waitUntil([&] { return done->isVisible(); }, std::chrono::seconds(30))) << "after five seconds";
    done->click();
    RecordingViewModel& model = view.model();
    // An error counts as the end only once committing has stopped. While the commit still runs,
    // the wait goes on, as a memory id may yet come.
    ASSERT_TRUE(waitUntil([&] { return model.completedMemoryId() || (!model.isCommitting() && model.error()); },
                          std::chrono::seconds(60)));

    ASSERT_TRUE(model.completedMemoryId()) << model.error().value_or(QString()).toStdString();
    const std::string memoryId = model.completedMemoryId()->toStdString();
    ASSERT_FALSE(model.transcriptLines().empty());
    // The comparison is strict, so lines sharing a chunkIndex still pass: 0, 0, 1 is sorted, 0, 1,
    // 0 is not.
    EXPECT_TRUE(std::is_sorted(model.transcriptLines().begin(), model.transcriptLines().end(),
                               [](const auto& a, const auto& b) { return a.chunkIndex < b.chunkIndex; }));
    EXPECT_EQ(model.transcriptLines().front().text, QStringLiteral("We agreed on the budget."));
    EXPECT_FALSE(backend.server().transcribedChunks(memoryId).empty());
    EXPECT_EQ(backend.server().requests("POST", "/api/private/transcribe-manage").size(), 1u);

    const std::string memoryPath = "/api/private/mobile/memories/" + memoryId;
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", memoryPath + "/summarize").empty(); },
                          std::chrono::seconds(30)));
    // The audio announcement is looked up only after the shared work list has emptied; the summary
    // request seen above says nothing about whether the upload has been made.
    ASSERT_TRUE(waitUntil([&] { return LocalWork::shared().active().empty(); }, std::chrono::seconds(30)));
    const auto announced = backend.server().requests("POST", memoryPath + "/audio");
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(nlohmann::json::parse(announced.front().body)["kind"], "recording");

    // The query is narrowed to this memory's id, so a row found here belongs to this recording and
    // not to other data in the log.
    const auto rows = backend.server()
                          .shapeLog()
                          .read(devserver::ShapeLog::Query{"demo-user", "Transcript",
                                                           std::pair{std::string("id"), memoryId}, {}},
                                -1, 10)
                          .operations;
    EXPECT_FALSE(rows.empty());
    EXPECT_FALSE(appState.account().isRecording());
    EXPECT_FALSE(appState.isShowingRecordingTab());
}

// The on-device engines take the same road: the platform recogniser, and the local engine with its
// model downloaded from the hub first. Their lines are heard here, not sent by the stand-in.
class OnDeviceRoadPulseTest : public ::testing::TestWithParam<const char*> {
protected:
    // Teardown sits in the destructor, so it runs after a skip or a failed ASSERT as well. The
    // test body's locals, the backend included, are already gone by then.
    ~OnDeviceRoadPulseTest() override
    {
        Defaults::shared().remove(QStringLiteral("keldra_transcription_engine"));
        test::forgetModelHub();
    }
};

TEST_P(OnDeviceRoadPulseTest, SpeechIsHeardOnThisComputerAndSaved)
{
    if (!pulseServerRuns())
        GTEST_SKIP() << "needs the private pulseaudio of tests/support/with-pulse";
    TestBackend backend;
    const QString engine = QString::fromLatin1(GetParam());
    Defaults::shared().setString(QStringLiteral("keldra_transcription_engine"), engine);
    // The local engine alone needs a model file here. The hub is pointed at the test server before
    // the download starts, so that the request goes there.
    if (engine == QStringLiteral("local_whisper")) {
        test::useStandInModelHub(backend.server());
        WhisperModelManager& models = WhisperModelManager::shared();
        models.download(WhisperModel::selected());
        // The wait ends when the download stops, whether it worked or not; the next line tells the
        // two apart and prints the download's error.
        ASSERT_TRUE(waitUntil([&] { return !models.isDownloading(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(models.isDownloaded(WhisperModel::selected())) << models.downloadError().value_or(QString()).toStdString();
    }
    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, AudioHardware::system(), true, nullptr, Clock::system(),
                          RecordingEnvironment::standard(),
                          {backend.sharedClient(), std::make_shared<AppDatabase>(QStringLiteral("local.test/device"))});
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.model().isRecording() || view.model().error(); }));
    ASSERT_TRUE(view.model().isRecording()) << view.model().error().value_or(QString()).toStdString();

    // paplay ends once the server has the sound, before the last of it reaches the microphone: the
    // recording runs on until it has lasted the speech's length and a little more.
    const double speechSeconds = double(spokenWav().size() - 44) / 32000;
    // Read before playback, so time recorded in silence is not counted as speech. With a
    // 96044-byte fixture, speechSeconds is 96000 / 32000 = 3; starting from 0.5 s, the recording
    // must pass 0.5 + 3 + 1 = 4.5 s before Done is clicked.
    const double spokenFrom = view.model().duration();
    QProcess speech;
    speech.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("keldra_mic_feed"),
                                            QStringLiteral(KELDRA_SPEECH_FIXTURE)});
    ASSERT_TRUE(waitUntil([&] { return speech.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return view.model().duration() > spokenFrom + speechSeconds + 1; },
                          std::chrono::seconds(30)));
    auto* done = view.findChild<QPushButton*>("recording-done");
    ASSERT_TRUE(done->isVisible());
    done->click();
    RecordingViewModel& model = view.model();
    ASSERT_TRUE(waitUntil([&] { return model.completedMemoryId() || (!model.isCommitting() && model.error()); },
                          std::chrono::seconds(90)));

    ASSERT_TRUE(model.completedMemoryId()) << model.error().value_or(QString()).toStdString();
    // Some lines heard here: a piece the engine makes nothing of takes the stand-in's sentence, and
    // how many words are right is the engines' own tests' business, as three-second pieces of speech
    // through a loaded sound server lose many.
    const QString standIn = QString::fromLatin1(devserver::TranscriptScript::defaultText);
    const auto& lines = model.transcriptLines();
    // One line is enough, but it must be neither blank nor contain the server's default sentence,
    // which is what the server still answers here because this test sets no text of its own.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return !line.text.trimmed().isEmpty() && !line.text.contains(standIn, Qt::CaseInsensitive);
    }));
    EXPECT_EQ(backend.server().requests("POST", "/api/private/transcribe-manage").size(), 1u);
    const std::string memoryPath = "/api/private/mobile/memories/" + model.completedMemoryId()->toStdString();
    EXPECT_TRUE(waitUntil([&] { return !backend.server().requests("POST", memoryPath + "/summarize").empty(); },
                          std::chrono::seconds(30)));
    // The backend, the view and AppState are destroyed when the body ends, so shared work is given
    // time to finish first.
    ASSERT_TRUE(waitUntil([&] { return LocalWork::shared().active().empty(); }, std::chrono::seconds(30)));
}

// Each value is stored as the engine setting and also compared by name in the body, so a new
// engine that needs a model must get a branch like the one for local_whisper.
INSTANTIATE_TEST_SUITE_P(Engines, OnDeviceRoadPulseTest, ::testing::Values("apple_speech", "local_whisper"));

// Cancel throws the recording away: no commit, no row, and the tab comes back as it was.
TEST(RecordingRoadTest, CancelDeletesTheRecordingAndGivesTheTabBack)
{
    TestBackend backend;
    FakeAudioHardware hardware;
    hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
    // Must equal the id given to addMicrophone above, which makes the USB microphone the default
    // input.
    hardware.defaultInput = 7;
    hardware.systemAudio = false;
    GrantingEnvironment environment;
    // Kept in a variable because the view writes to this database and the test reads the same one.
    const auto database = std::make_shared<AppDatabase>(QStringLiteral("local.test/cancel"));
    AppState appState;
    appState.startRecording(std::nullopt);
    MacRecordingView view(appState, hardware, true, nullptr, Clock::system(), environment,
                          {backend.sharedClient(), database});
    ASSERT_TRUE(waitUntil([&] { return view.model().isRecording(); }));
    // Copied before Cancel, so the row can still be looked up once the recording has been thrown
    // away.
    const std::string memoryId = view.model().memoryId()->toStdString();
    auto rows = [&] {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT COUNT(*) FROM transcript WHERE id = ?");
            query.bind(1, memoryId);
            query.executeStep();
            return query.getColumn(0).getInt();
        });
    };
    // Without this check, the zero expected after Cancel could also mean that no row had been
    // written at all.
    ASSERT_EQ(rows(), 1);

    view.findChild<QPushButton*>("recording-cancel")->click();
    ASSERT_TRUE(waitUntil([&] { return !appState.isShowingRecordingTab(); }));
    // Counted with no further wait: the row has to be gone by the time the tab is given back.
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(backend.server().requests("POST", "/api/private/transcribe-manage").empty());
    EXPECT_TRUE(LocalWork::shared().active().empty());
}

} // namespace
} // namespace keldra::test
