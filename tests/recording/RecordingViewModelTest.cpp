/*
 * Drives a real RecordingViewModel against fake audio hardware, a fake environment and a test
 * clock, with engines that answer when the test lets them. The first tests run start() through its
 * prompts and check what it leaves behind: error, ids, database row and lease. The chunk tests
 * mostly skip start(): they set an engine, hand chunks to the model and release the answers one by
 * one. Engines and tests meet in one shared GatedEngine::State. Leases, settings and the remote
 * log live in process-wide objects, so what a test changes there must be put back before the next
 * one runs.
 */
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "auth/LocalWork.h"
#include "core/Defaults.h"
#include "recording/RecordingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/SplitRemoteLog.h"
#include "support/TestClock.h"

#include <sandcell/NextTimeout.h>

#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcorosignal.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// An engine whose answers the test releases one chunk at a time, in any order.
class GatedEngine final : public TranscriptionEngine {
public:
    // Kept apart from the engine because the model owns the engines while the test still needs
    // their answers and gates. A chunk index in failing makes that chunk throw instead of
    // answering.
    struct State {
        std::map<std::int64_t, QString> answers;
        std::set<std::int64_t> failing;
        // One timer for each chunk that has reached the engine. A second chunk with the same index
        // replaces the earlier timer here, so a test that needs the earlier one must take its own
        // pointer first.
        std::map<std::int64_t, std::shared_ptr<QTimer>> gates;
    };

    explicit GatedEngine(std::shared_ptr<State> state) : state_(std::move(state)) {}

    QCoro::Task<QString> transcribe(QByteArray, std::int64_t chunkIndex, double, double) override
    {
        // The coroutine holds its own reference, so the state outlives an engine that is destroyed
        // while the answer is still awaited.
        const std::shared_ptr<State> state = state_;
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        // The gate is in the map before the coroutine suspends, so a test that finds it there can
        // start it and wake this call.
        state->gates[chunkIndex] = gate;
        co_await sandcell::NextTimeout(gate.get());
        // Looked up after the wait, so a failure also arrives in the order of release, and a test
        // may still change the outcome while the chunk is held.
        if (state->failing.count(chunkIndex))
            throw TranscriptionError::engineFailure(QStringLiteral("no decoder"));
        // A chunk without a prepared answer gets an empty text, since operator[] inserts a default
        // QString.
        co_return state->answers[chunkIndex];
    }
    QCoro::Task<QString> transcribe(QByteArray wav, std::int64_t chunkIndex, double start, double end,
                                    ChunkSourceContext) override
    {
        // Both overloads pass through the same gate; the source context plays no part in the
        // answer.
        return transcribe(std::move(wav), chunkIndex, start, end);
    }

private:
    std::shared_ptr<State> state_;
};

// Answers the questions start() asks from plain fields that a test may change between starts. The
// three engine factories return the same kind of engine on the same state, so a test can see
// whether an engine was made but not which factory made it.
class FakeEnvironment final : public RecordingEnvironment {
public:
    QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder&) override
    {
        // Runs before the answer is given, which lets a test act in the middle of a start, for
        // instance cancel it while the prompt is open.
        if (duringMicrophonePrompt)
            duringMicrophonePrompt();
        co_return microphone;
    }
    std::unique_ptr<TranscriptionEngine> makeCloudEngine(std::shared_ptr<APIClient>, QString, QString,
                                                         CloudTranscriptionModel) override
    {
        // Each call makes a new engine, but all of them use this one state, so gates and answers
        // stay reachable when the model changes engines.
        return std::make_unique<GatedEngine>(engineState);
    }
    QCoro::Task<bool> requestSpeechAuthorization() override
    {
        if (duringSpeechPrompt)
            duringSpeechPrompt();
        co_return speech;
    }
    std::unique_ptr<TranscriptionEngine> makeAppleSpeechEngine() override
    {
        return std::make_unique<GatedEngine>(engineState);
    }
    std::optional<QString> localWhisperModelPath() override { return modelPath; }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override
    {
        return std::make_unique<GatedEngine>(engineState);
    }

    bool microphone = true;
    bool speech = true;
    std::optional<QString> modelPath = QStringLiteral("/models/base.en.bin");
    std::function<void()> duringMicrophonePrompt;
    std::function<void()> duringSpeechPrompt;
    std::shared_ptr<GatedEngine::State> engineState = std::make_shared<GatedEngine::State>();
};

class RecordingViewModelTest : public ::testing::Test {
protected:
    // The tests begin with a desk's devices present and system audio off; a test that needs other
    // hardware changes it before it starts the model.
    RecordingViewModelTest()
    {
        hardware.addDesk();
        hardware.systemAudio = false;
    }
    ~RecordingViewModelTest() override
    {
        // A failed assertion can leave a test with its recording still running. The recorder is
        // stopped first, then the lease ends, and the shared admission flag and engine setting are
        // restored for the next test.
        if (model.recorder().isRecording())
            runTask(model.recorder().stop());
        RecordingViewModel::endLease(model.captureLease());
        LocalWork::shared().setAdmissionClosed(false);
        Defaults::shared().remove(QStringLiteral("keldra_transcription_engine"));
    }

    void useEngine(const char* raw)
    {
        Defaults::shared().setString(QStringLiteral("keldra_transcription_engine"), QString::fromLatin1(raw));
    }

    // Leases this test opened and left open.
    std::size_t openLeases() const { return LocalWork::shared().active().size() - leasesBefore; }

    // Declared first so that it is counted before the model below exists.
    const std::size_t leasesBefore = LocalWork::shared().active().size();
    FakeAudioHardware hardware;
    TestClock clock;
    FakeEnvironment environment;
    // Declared last because it is built from the three fakes above; members are destroyed in
    // reverse order, so the model goes before them.
    RecordingViewModel model{hardware, environment, clock};
};

TEST_F(RecordingViewModelTest, StartChoosesTheEngineAndChunkLength)
{
    // An empty error means that none is expected. The chunk length is compared just for cases that
    // start, so the 0 in the refused ones is a filler.
    struct Case {
        const char* name;
        const char* engine;
        bool speechAllowed;
        bool modelDownloaded;
        bool starts;
        bool hasEngine;
        double chunkSeconds;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"backend without a client records without an engine", "cloud", true, true, true, false, 10, ""},
        {"platform recognizer", "apple_speech", true, true, true, true, 3, ""},
        {"platform recognizer refused", "apple_speech", false, true, false, false, 0,
         "Speech recognition permission denied. Please enable it in Settings."},
        {"on-device model", "local_whisper", true, true, true, true, 3, ""},
        {"on-device model missing", "local_whisper", true, false, false, false, 0,
         "Whisper model not downloaded. Please download a model in Settings first."},
    };
    // The cases share one model, so a case that starts must be fully undone at the end of its
    // pass, or the next start would find a running recorder and an open lease.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEngine(c.engine);
        environment.speech = c.speechAllowed;
        environment.modelPath = c.modelDownloaded ? std::optional(QStringLiteral("/m.bin")) : std::nullopt;
        // A previous case's odd chunk length must not survive into this one.
        model.recorder().chunkProcessor().setChunkDurationSeconds(7);
        runTask(model.start());

        EXPECT_EQ(model.isRecording(), c.starts);
        EXPECT_EQ(model.error().value_or(QString()).toStdString(), c.error);
        EXPECT_EQ(model.transcriptionEngine() != nullptr, c.hasEngine);
        // A refused start must have given back its lease by the time it returns, not at some later
        // moment.
        EXPECT_EQ(openLeases(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(model.recorder().chunkProcessor().chunkDurationSeconds(), c.chunkSeconds);
            // Stopping the recorder alone leaves the model's own flag and lease as they were, so
            // these are reset by hand.
            runTask(model.recorder().stop());
            RecordingViewModel::endLease(model.captureLease());
            model.setIsRecording(false);
            model.setCaptureLease(nullptr);
        }
    }
}

TEST_F(RecordingViewModelTest, StartsThatMayNotRunLeaveNothingOpen)
{
    // With admission closed the start must end before it gives the recording an id, which is why
    // memoryId is still empty below.
    LocalWork::shared().setAdmissionClosed(true);
    runTask(model.start());
    EXPECT_EQ(model.error().value_or(QString()).toStdString(), "Keldra is installing an update. Try again in a moment.");
    EXPECT_EQ(model.memoryId(), std::nullopt);
    EXPECT_EQ(openLeases(), 0u);
    // Reopened so that the second start gets as far as the microphone question and fails there
    // instead.
    LocalWork::shared().setAdmissionClosed(false);

    environment.microphone = false;
    runTask(model.start());
    EXPECT_EQ(model.error().value_or(QString()).toStdString(),
              "Microphone permission denied. Please enable it in Settings.");
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(openLeases(), 0u);
}

// The program's own environment asks the recorder's sound server: with no microphone listed there
// is nothing to record from, and the start must say so rather than write a row and fail later.
TEST(StandardRecordingEnvironmentTest, MicrophoneAccessIsWhetherTheRecordersServerListsOne)
{
    // Hardware and recorder are new in each pass, and the desk is added before the recorder is
    // made, so the answer depends on the device list alone.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "a microphone listed" : "no microphone");
        FakeAudioHardware hardware;
        if (listed)
            hardware.addDesk();
        AudioRecorder recorder(hardware);
        EXPECT_EQ(runTask(RecordingEnvironment::standard().requestMicrophoneAccess(recorder)), listed);
    }
}

TEST_F(RecordingViewModelTest, EveryStartHasNewLowerCaseIds)
{
    useEngine("cloud");
    // The id from construction is upper case while those given by start() are lower case, so the
    // first start must replace it and not keep it.
    const QString madeWith = model.sessionId();
    EXPECT_EQ(madeWith, madeWith.toUpper());
    runTask(model.start());
    ASSERT_TRUE(model.isRecording());
    const QString firstMemory = model.memoryId().value_or(QString());
    const QString firstSession = model.sessionId();

    // Starting again stops the running recorder first.
    runTask(model.start());
    ASSERT_TRUE(model.isRecording());
    // Two starts but one lease: the second start has to end the first one's lease as well as stop
    // its recorder.
    EXPECT_EQ(openLeases(), 1u);
    for (const QString& id : {*model.memoryId(), model.sessionId()}) {
        EXPECT_EQ(id, id.toLower());
        // QUuid::fromString gives a null id for text it cannot parse, so this checks the form as
        // well as the letter case.
        EXPECT_FALSE(QUuid::fromString(id).isNull());
    }
    EXPECT_NE(*model.memoryId(), firstMemory);
    EXPECT_NE(model.sessionId(), firstSession);
    EXPECT_NE(*model.memoryId(), model.sessionId());
}

// A start refused at the speech permission or the model check has already written the recording's
// row: it must not stay behind as a recording that never ran.
TEST_F(RecordingViewModelTest, ARefusedStartRemovesItsRow)
{
    // Each database test has a folder of its own, so the rows of one cannot show up in the count
    // of the other.
    const QString folder = QStringLiteral("recording.example.com/user-1");
    const auto database = std::make_shared<AppDatabase>(folder);
    model.configure(nullptr, database, std::nullopt);
    const auto rowCount = [&] {
        return database->dbQueue()->read([](SQLite::Database& db) {
            return db.execAndGet("SELECT count(*) FROM transcript").getInt();
        });
    };
    // The row as the start has it by the time the permission is asked.
    environment.duringSpeechPrompt = [&] {
        // Reads the id in the middle of the start, so it relies on the model having set memoryId
        // before it asks for speech permission.
        const QByteArray id = model.memoryId()->toUtf8();
        database->dbQueue()->write([&](SQLite::Database& db) {
            // OR REPLACE lets this work whether or not the row is already there. Either way one
            // row certainly exists at the prompt, so a count of 0 afterwards proves a removal.
            SQLite::Statement insert(db, "INSERT OR REPLACE INTO transcript (id, status, createdAt, updatedAt) "
                                         "VALUES (?, 'recording', '', '')");
            insert.bind(1, id.constData());
            insert.exec();
        });
    };
    useEngine("apple_speech");
    environment.speech = false;
    runTask(model.start());
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(openLeases(), 0u);
    // The queue is closed before the folder's database is removed, so that no open connection is
    // left on the deleted files.
    database->dbQueue()->close();
    AppDatabase::removeDatabase(folder);
}

// A start cancelled while it waits (the user pressed Cancel, the screen went) undoes what it had
// begun by then: no capture, no open lease to hold up an account switch, no row left behind.
TEST_F(RecordingViewModelTest, ACancelledStartUndoesWhatItBegan)
{
    const QString folder = QStringLiteral("recording.example.com/user-2");
    const auto database = std::make_shared<AppDatabase>(folder);
    model.configure(nullptr, database, std::nullopt);
    const auto rowCount = [&] {
        return database->dbQueue()->read([](SQLite::Database& db) {
            return db.execAndGet("SELECT count(*) FROM transcript").getInt();
        });
    };
    struct Case {
        const char* name;
        const char* engine;
        // A reference to the environment's own callback. The case is const, but that does not
        // extend to what the reference names, so assigning through it still sets the callback.
        std::function<void()>& prompt;
    };
    const Case cases[] = {
        {"at the microphone prompt", "local_whisper", environment.duringMicrophonePrompt},
        {"at the speech prompt, its row written", "apple_speech", environment.duringSpeechPrompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEngine(c.engine);
        std::stop_source cancel;
        // The prompt goes on to answer yes after the stop is requested, so the start can end early
        // just by looking at its token once the wait is over.
        c.prompt = [&] { cancel.request_stop(); };
        runTask(model.start(cancel.get_token()));
        // The callback refers to this pass's stop source, which is gone after the pass, so it must
        // not stay installed.
        c.prompt = nullptr;

        EXPECT_FALSE(model.isRecording());
        EXPECT_FALSE(model.recorder().isRecording());
        // Depending on where the start stopped, an audio engine may not have been made at all; if
        // there is one, it must not be running.
        EXPECT_TRUE(!hardware.lastEngine() || !hardware.lastEngine()->running);
        EXPECT_EQ(openLeases(), 0u);
        EXPECT_EQ(LocalWork::shared().blockingReason(), std::nullopt);
        EXPECT_EQ(rowCount(), 0);
        // Cancelling is the user's own choice, so it must not be reported as an error.
        EXPECT_EQ(model.error(), std::nullopt);
    }
    database->dbQueue()->close();
    AppDatabase::removeDatabase(folder);
}

// The analytics events the remote log receives, by name.
class EventNames final : public SplitRemoteLog {
public:
    // Keeps the name and drops the second argument, as the test looks for one event by its name.
    void evented(const QString& name, const QString&) override { names.append(name); }
    QStringList names;
};

// Resuming is recorded as the user's act, whether or not the microphone came back.
TEST_F(RecordingViewModelTest, ResumeIsRecordedAlsoWhenTheRecorderFails)
{
    const auto events = std::make_shared<EventNames>();
    RemoteLog::install(events);
    struct Case {
        const char* name;
        int startFailures;
        bool pausedAfter;
    };
    const Case cases[] = {{"resumed", 0, false}, {"microphone does not start again", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runTask(model.start());
        ASSERT_TRUE(model.isRecording());
        model.recorder().pause();
        // Set after start and pause, so the failure meets the resume and not the first start of
        // the microphone.
        hardware.engineStartFailures = c.startFailures;
        // Empties what start and pause have logged, so an event found below comes from the resume.
        events->names.clear();
        runTask(model.resume());

        EXPECT_EQ(model.recorder().isPaused(), c.pausedAfter);
        // Waits instead of checking at once, since the event need not have reached the log when
        // resume() returns.
        EXPECT_TRUE(waitUntil([&] { return events->names.contains(QStringLiteral("User resumed recording")); }));
        runTask(model.tearDown());
    }
    // The log is process-wide, so later tests would otherwise go on writing into this test's list.
    RemoteLog::install(nullptr);
}

TEST_F(RecordingViewModelTest, TemplateSelectsTheCaptureType)
{
    // An unknown template falls back to meeting notes and does not count as a choice of the user.
    // The second configure call shows that a known one then takes over on the same model.
    model.configure(nullptr, nullptr, QStringLiteral("no-such-pack"));
    EXPECT_EQ(model.selection().captureType.toStdString(), "meeting-notes");
    EXPECT_FALSE(model.selectionChosenByUser());
    model.configure(nullptr, nullptr, QStringLiteral("1-1-notes"));
    EXPECT_EQ(model.selection(), CaptureSelection(MemoryType::oneOnOne, {}));
    EXPECT_TRUE(model.selectionChosenByUser());
}

// Feeds chunks straight to the model, so a test decides when each arrives and when it is answered.
// The usual order is useGatedEngine, chunk, release; a start() in between picks an engine of its
// own, so the gated one must be set again.
class ChunkPipelineTest : public RecordingViewModelTest {
protected:
    void useGatedEngine(TranscriptionEngineType type)
    {
        model.setEngineType(type);
        model.setTranscriptionEngine(std::make_shared<GatedEngine>(environment.engineState));
    }
    void chunk(std::int64_t index)
    {
        // The times follow from the index at 3 seconds a chunk: index 1 covers 3 to 6. The audio
        // is zeros, since the engine ignores it and answers by index.
        model.handleChunk({QByteArray(44 + 3 * 32000, '\0'), 3.0 * index, 3.0 * (index + 1), index});
    }
    void release(std::int64_t index)
    {
        // The chunk may not have reached the engine yet. A failed ASSERT here leaves just this
        // helper, and the calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return environment.engineState->gates.count(index) > 0; }));
        const std::int64_t before = model.pendingChunks();
        // The timer fires on a later turn of the event loop, not inside this call, so the wait
        // below is what lets the result arrive. It ends when the pending count falls, so this
        // helper suits only chunks that are still counted.
        environment.engineState->gates[index]->start(0);
        ASSERT_TRUE(waitUntil([&] { return model.pendingChunks() < before; }));
    }
    std::string lineTexts() const
    {
        QStringList texts;
        // Chunk 1's first line "one" becomes "1.0:one". The text is filled in last, so a percent
        // sign in it cannot be taken for a placeholder.
        for (const auto& line : model.transcriptLines())
            texts.append(QStringLiteral("%1.%2:%3").arg(line.chunkIndex).arg(line.segmentIndex).arg(line.text));
        return texts.join(u' ').toStdString();
    }
};

TEST_F(ChunkPipelineTest, LinesFollowChunkOrderWhateverOrderTheEngineAnswersIn)
{
    useGatedEngine(TranscriptionEngineType::localWhisper);
    auto& answers = environment.engineState->answers;
    // One answer with two stamped lines becomes segments 0 and 1 of chunk 0, and the stamps are
    // not part of the text.
    answers[0] = QStringLiteral("[00:00:00 - 00:00:01] zero a\n[00:00:01 - 00:00:03] zero b");
    answers[1] = QStringLiteral("one");
    answers[2] = QStringLiteral("two");
    answers[3] = QStringLiteral("lost");
    environment.engineState->failing.insert(3);
    for (std::int64_t i = 0; i < 4; ++i)
        chunk(i);
    EXPECT_EQ(model.pendingChunks(), 4);
    EXPECT_EQ(model.uploadTasks().size(), 4u);

    // Released as 2, 3, 0, 1, so chunk 2's line exists first and the later ones must be put in
    // front of it. Chunk 3 fails and must still lower the count.
    release(2);
    release(3);
    release(0);
    release(1);
    EXPECT_EQ(lineTexts(), "0.0:zero a 0.1:zero b 1.0:one 2.0:two");
    // The third line is chunk 1's. Its answer carries no stamp, so its start is that of the chunk,
    // 1 × 3 seconds.
    EXPECT_EQ(model.transcriptLines()[2].startSeconds, 3.0);
    EXPECT_EQ(model.pendingChunks(), 0);
    EXPECT_TRUE(model.uploadTasks().empty());
    // The failed chunk has no entry; the others are recorded, short texts as no speech.
    EXPECT_EQ(model.noSpeech().chunks.size(), 3u);
    EXPECT_FALSE(model.noSpeech().chunks.at(1).isSpeech);

    // A later result for a chunk replaces only that chunk's lines.
    EXPECT_TRUE(model.appendLiveLines(QStringLiteral("uno\n\nuno bis"), 1, 3, 6));
    EXPECT_EQ(lineTexts(), "0.0:zero a 0.1:zero b 1.0:uno 1.1:uno bis 2.0:two");
    // A text of nothing but white space gives no lines, and the ones chunk 1 already has are kept,
    // so the total stays at 5.
    EXPECT_FALSE(model.appendLiveLines(QStringLiteral(" \n "), 1, 3, 6));
    EXPECT_EQ(model.transcriptLines().size(), 5u);
}

TEST_F(ChunkPipelineTest, CancelledAndDeletedChunksChangeNothing)
{
    useGatedEngine(TranscriptionEngineType::cloud);
    environment.engineState->answers[0] = QStringLiteral("words that would count");
    chunk(0);
    // Cancelling empties the task list at once, but the chunk stays counted until its engine
    // answers: release(0) below waits for that fall.
    model.cancelChunkTasks();
    EXPECT_TRUE(model.uploadTasks().empty());
    release(0);
    EXPECT_EQ(model.pendingChunks(), 0);
    EXPECT_TRUE(model.transcriptLines().empty());
    EXPECT_TRUE(model.noSpeech().chunks.empty());

    // Late finishes never take the count below zero; chunks while deleting are dropped outright.
    model.setIsDeleting(true);
    chunk(1);
    EXPECT_EQ(model.pendingChunks(), 0);
    EXPECT_TRUE(model.uploadTasks().empty());
}

// The stop waits for the count to reach 0 before it saves: a chunk of the recording before, still
// running when the next one starts, must not make the new recording's chunks look done.
TEST_F(ChunkPipelineTest, ChunksOfTheRecordingBeforeDoNotCountForTheNextOne)
{
    useGatedEngine(TranscriptionEngineType::cloud);
    chunk(5);
    // The old chunk must really be waiting in the engine before the new recording starts, or there
    // would be no late answer to test.
    ASSERT_TRUE(waitUntil([&] { return environment.engineState->gates.count(5) > 0; }));
    runTask(model.start());
    ASSERT_TRUE(model.isRecording());
    useGatedEngine(TranscriptionEngineType::cloud);
    chunk(0);
    // The count is 1 and not 2, so the start has dropped the earlier recording's chunk from it.
    ASSERT_EQ(model.pendingChunks(), 1);

    const std::shared_ptr<QTimer> earlier = environment.engineState->gates.at(5);
    // Started by hand because release() waits for the count to fall, and here it must not. A
    // single-shot timer is no longer active once it has fired, which shows that the late answer
    // was let go.
    earlier->start(0);
    ASSERT_TRUE(waitUntil([&] { return !earlier->isActive(); }));
    EXPECT_EQ(model.pendingChunks(), 1);
    EXPECT_EQ(model.uploadTasks().size(), 1u);
    release(0);
    EXPECT_EQ(model.pendingChunks(), 0);
}

TEST_F(ChunkPipelineTest, PlatformEngineWithoutClientKeepsTheDevicesLines)
{
    useGatedEngine(TranscriptionEngineType::appleSpeech);
    environment.engineState->answers[0] = QStringLiteral("device heard this");
    // An empty answer still finishes its chunk, so release(1) returns, but it adds neither a line
    // nor a tracker entry.
    environment.engineState->answers[1] = QString();
    chunk(0);
    chunk(1);
    release(0);
    release(1);
    EXPECT_EQ(lineTexts(), "0.0:device heard this");
    // Only a chunk that made lines counts for the no-speech tracker here.
    EXPECT_EQ(model.noSpeech().chunks.size(), 1u);
    EXPECT_TRUE(model.noSpeech().chunks.at(0).isSpeech);
}

} // namespace
} // namespace keldra::test
