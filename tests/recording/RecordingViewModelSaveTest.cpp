/*
 * Takes recording sessions from start through stop, commit and the work that follows, against a
 * test backend, fake audio hardware and a database. stop() finishes once the commit is answered,
 * while the upload, notes, participants, calendar link and summary go on afterwards. Tests of that
 * later work therefore wait for the summary request and for the process-wide list of leases to
 * empty before they count requests. Failures are queued on the backend before the step that should
 * meet them. Pauses either return at once or run on a clock the test moves by hand.
 */
#include "api/catalog/MemoryEndpoints.h"
#include "api/models/MutationResponse.h"
#include "audio/FakeAudioHardware.h"
#include "audio/RecorderEventLog.h"
#include "auth/LocalWork.h"
#include "recording/NoteSyncing.h"
#include "recording/GrantingEnvironment.h"
#include "recording/InterruptedRecordingRecovery.h"
#include "recording/RecordingFollowUp.h"
#include "recording/RecordingViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DraftJournal.h"
#include "support/ManualSleep.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Line = RecordingViewModel::LiveTranscriptLine;

// Throws when the body is not JSON, so a malformed request fails the test that looks at it.
nlohmann::json bodyOf(const devserver::RecordedRequest& request)
{
    return nlohmann::json::parse(request.body);
}

class RecordingViewModelSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The microphone's id must match defaultInput below, or the default would name a device
        // that was never added.
        hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 7;
        hardware.systemAudio = false;
        database = std::make_shared<AppDatabase>(QStringLiteral("local.test/recording"), clock);
        // The log is installed for the whole process. TearDown() takes it out again, after the
        // model's own tearDown() has run, so that closing a session is still logged here.
        RemoteLog::install(log);
        // Notes the requested pause and returns at once: retries cost no time, yet a test can
        // still check how long they would have waited.
        model.setSleep([this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            sleeps.push_back(duration);
            co_return;
        });
        model.configure(backend.sharedClient(), database, std::nullopt);
    }

    void TearDown() override
    {
        runTask(model.tearDown());
        RemoteLog::install(nullptr);
    }

    // Starts the model and feeds it some audio. A failed ASSERT leaves just this helper, not the
    // calling test, which then goes on without a recording.
    void startRecording()
    {
        runTask(model.start());
        ASSERT_TRUE(model.isRecording()) << model.error().value_or(QString()).toStdString();
        ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
    }

    // Needs a memory id, so call it after a start.
    std::string memoryPath(const char* tail) const
    {
        return "/api/private/mobile/memories/" + model.memoryId()->toStdString() + tail;
    }

    // Reads one column of the current memory's row. A missing row and a NULL value both give
    // nullopt.
    std::optional<std::string> column(const char* name) const
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<std::string> {
            // A column name cannot be a bound parameter, so it is joined into the text; callers
            // pass literals.
            SQLite::Statement query(db, std::string("SELECT ") + name + " FROM transcript WHERE id = ?");
            query.bind(1, model.memoryId()->toStdString());
            if (!query.executeStep() || query.getColumn(0).isNull())
                return std::nullopt;
            return query.getColumn(0).getString();
        });
    }

    // Looks at the leases of the whole process, so it also covers sessions a test creates beside
    // the fixture's model.
    bool leasesEnded() const { return LocalWork::shared().active().empty(); }

    TestBackend backend;
    FakeAudioHardware hardware;
    TestClock clock;
    GrantingEnvironment environment;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<RecorderEventLog> log = std::make_shared<RecorderEventLog>();
    std::vector<std::chrono::milliseconds> sleeps;
    // Outlives the model, whose notes' waits it may hold.
    ManualSleep notesTime;
    // Declared last and so destroyed first, while the hardware, environment and clock it was built
    // with still exist.
    RecordingViewModel model{hardware, environment, clock};
};

// The road of a stop: one commit for two stops, the memory's file recorded locally, the audio
// uploaded under the finalizing lease, then notes, participants, calendar link and summary.
TEST_F(RecordingViewModelSaveTest, StopCommitsOnceThenUploadsAndSummarises)
{
    std::vector<bool> summarizing;
    // Records the flag at each change signal, so the check at the end sees the order and number of
    // changes, not just the final state.
    QObject::connect(&model, &RecordingViewModel::isSummarizingChanged,
                     [&] { summarizing.push_back(model.isSummarizing()); });
    startRecording();
    runTask(model.saveAttendees({QStringLiteral("Ana"), QStringLiteral("Bo")}));
    model.updateNotes(QStringLiteral("agenda"));
    model.linkCalendarEvent({QStringLiteral("google"), QStringLiteral("primary"), QStringLiteral("ev-1"),
                             std::nullopt, std::nullopt});

    // A QCoro task starts running when it is called, so the second stop() meets the first one
    // already under way. Awaiting the second first shows that it does not depend on the caller
    // finishing the first.
    auto first = model.stop();
    auto second = model.stop();
    runTask(std::move(second));
    runTask(std::move(first));

    ASSERT_EQ(model.completedMemoryId(), model.memoryId()) << model.error().value_or(QString()).toStdString();
    EXPECT_FALSE(model.isCommitting());
    const auto commits = backend.server().requests("POST", "/api/private/transcribe-manage");
    ASSERT_EQ(commits.size(), 1u);
    const auto commit = bodyOf(commits[0]);
    EXPECT_EQ(commit["memoryId"], model.memoryId()->toStdString());
    EXPECT_EQ(commit["action"], "commit");
    EXPECT_EQ(commit["captureType"], "meeting-notes");
    // The commit names the audio file and carries no transcript lines; the local commit tested
    // further down is the one that sends lines.
    EXPECT_FALSE(commit.contains("lines"));
    EXPECT_FALSE(commit.contains("trimFromSeconds"));
    ASSERT_TRUE(commit.contains("file"));
    EXPECT_EQ(column("fileExists"), "1");
    // The path sent to the backend must be part of what the row holds, so both point at the same
    // recording.
    EXPECT_THAT(*column("file"), HasSubstr(commit["file"]["originalPath"].get<std::string>()));

    // Two waits, because the summary request and the end of the upload's lease are separate
    // events. The notes, participants and link go out before the summary, so all of them can be
    // counted after this.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", memoryPath("/summarize")).empty(); }));
    ASSERT_TRUE(waitUntil([&] { return leasesEnded(); }));
    const auto announced = backend.server().requests("POST", memoryPath("/audio"));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(bodyOf(announced[0])["kind"], "recording");
    EXPECT_EQ(log->named(QStringLiteral("Saved recording audio")).size(), 1u);
    const auto notes = backend.server().requests("PUT", memoryPath("/notes"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(bodyOf(notes[0])["notes"], "agenda");
    const auto attendees = backend.server().requests("PUT", memoryPath("/attendees"));
    ASSERT_EQ(attendees.size(), 1u);
    EXPECT_EQ(bodyOf(attendees[0])["attendees"], nlohmann::json::array({"Ana", "Bo"}));
    const auto link = backend.server().requests("PUT", memoryPath("/calendar-link"));
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(bodyOf(link[0])["eventId"], "ev-1");
    EXPECT_FALSE(bodyOf(link[0]).contains("source")) << "the user chose this link";
    // The backend records the request before the model has handled the answer, so the flag may
    // fall a little later than the wait above.
    EXPECT_TRUE(waitUntil([&] { return summarizing.size() == 2; }));
    EXPECT_EQ(summarizing, (std::vector<bool>{true, false})) << "summarising shows only while the request runs";
}

// A recording cut short by a crash is found by its row at the next start: the row names the file
// being written from the start on.
TEST_F(RecordingViewModelSaveTest, TheRowNamesTheRecordingFileWhileItIsWritten)
{
    startRecording();
    const std::optional<QString>& wav = model.recorder().audioFileURL();
    ASSERT_TRUE(wav);
    EXPECT_TRUE(wav->endsWith(QStringLiteral(".wav")));
    // A missing value becomes an empty text, which fails the match instead of dereferencing an
    // empty optional.
    EXPECT_THAT(column("file").value_or(""), HasSubstr(wav->toStdString()));
    EXPECT_EQ(column("status"), "recording");
}

TEST_F(RecordingViewModelSaveTest, FailedCommitShowsItsErrorUploadsNothingAndEndsTheLease)
{
    startRecording();
    // Queued before the stop, so the one commit it sends gets the 500.
    backend.server().failNext("POST", "/api/private/transcribe-manage", {.status = 500, .body = "{}"});

    runTask(model.stop());

    // Only the fixed beginning is compared; what follows it comes from the error itself.
    EXPECT_THAT(model.error().value_or(QString()).toStdString(), HasSubstr("Failed to save recording: "));
    EXPECT_FALSE(model.completedMemoryId());
    EXPECT_FALSE(model.isCommitting());
    // No wait is needed: after a failed commit no later work is started, so the lease has ended by
    // the time stop() returns.
    EXPECT_TRUE(leasesEnded());
    EXPECT_TRUE(backend.server().requests("POST", memoryPath("/audio")).empty());
    EXPECT_TRUE(backend.server().requests("POST", memoryPath("/summarize")).empty());
}

// A signed storage address carries its credentials in the query: a failing upload logs each
// attempt with the error's sentence only.
TEST_F(RecordingViewModelSaveTest, FailedUploadsTryTwiceAndNeverLogTheStorageAddress)
{
    startRecording();
    // The marker in the query is what the log is searched for at the end.
    const std::string secretAddress = "http://127.0.0.1:9/storage/x?signature=SECRET-SIGNATURE";
    // The announcement itself succeeds with 200; it is the transfer to the returned address that
    // fails. Two answers are queued because each of the two attempts announces the audio again and
    // gets the address anew.
    backend.server().failNext("POST", memoryPath("/audio"),
                              {.status = 200,
                               .body = nlohmann::json{{"uploadUrl", secretAddress},
                                                      {"uploadPath", "x"},
                                                      {"contentType", "audio/mp4"}}
                                           .dump()},
                              2);

    runTask(model.stop());
    ASSERT_TRUE(waitUntil([&] { return leasesEnded(); }));

    const auto failures = log->named(QStringLiteral("Recording audio upload failed"));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].fields.value(QStringLiteral("attempt")), QStringLiteral("1"));
    EXPECT_EQ(failures[1].fields.value(QStringLiteral("attempt")), QStringLiteral("2"));
    EXPECT_EQ(backend.server().requests("POST", memoryPath("/audio")).size(), 2u);
    // Other steps may pause too, so just the 3 s pauses are counted. The fixture's sleep returns
    // at once, so these 6 s are not really spent.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), std::chrono::milliseconds(3000)), 2);
    // Goes through every entry, not just the two failures, since the address must not appear in
    // the fields of another step either.
    for (const auto& entry : log->entries) {
        for (const QString& value : entry.fields)
            EXPECT_THAT(value.toStdString(), Not(HasSubstr("SECRET"))) << entry.message.toStdString();
    }
}

// One way a session can end: which of the two steps after the commit the backend answered before
// the program went away.
struct UnansweredCase {
    const char* name;
    bool audioAnswered;
    bool summaryAnswered;
};

// What the backend could not answer after the commit was answered (a kill there leaves the same)
// stays on disk: the next start sends each unanswered step once more and nothing answered again,
// and a later start sends nothing.
TEST_F(RecordingViewModelSaveTest, TheNextStartFinishesOnceWhatTheCommitLeftUnanswered)
{
    const UnansweredCase cases[] = {
        {"nothing answered", false, false},
        {"the audio answered", true, false},
        {"the summary answered", false, true},
    };
    for (const UnansweredCase& when : cases) {
        SCOPED_TRACE(when.name);
        backend.server().clearRequests();
        // A session of its own for each case, on the shared database, so each case has a new
        // memory and row for the recovery to find.
        RecordingViewModel session(hardware, environment, clock);
        session.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        session.configure(backend.sharedClient(), database, std::nullopt);
        runTask(session.start());
        ASSERT_TRUE(session.isRecording());
        ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
        const std::string memory = "/api/private/mobile/memories/" + session.memoryId()->toStdString();
        // The upload tries twice within the session, so both tries must fail; after one failure
        // the second try would succeed and leave nothing for the next start.
        if (!when.audioAnswered)
            backend.server().failNext("POST", memory + "/audio", {.status = 503, .body = "{}"}, 2);
        // One failure is enough here, because the session does not repeat the summary request.
        if (!when.summaryAnswered)
            backend.server().failNext("POST", memory + "/summarize", {.status = 503, .body = "{}"});

        runTask(session.stop());
        ASSERT_EQ(session.completedMemoryId(), session.memoryId());
        // A recorded request does not mean its answer was handled. Waiting for the flag and the
        // leases as well keeps the recovery from starting while the session is still at work.
        ASSERT_TRUE(waitUntil([&] {
            return !backend.server().requests("POST", memory + "/summarize").empty() && !session.isSummarizing()
                && leasesEnded();
        }));
        // The recovery is given the folder that holds the recording's audio file.
        const QString folder = QFileInfo(*session.recorder().audioFileURL()).path();
        // Two passes play two program starts: the first sends what is unanswered, and the second
        // must add nothing to the counts below.
        for (int start = 0; start < 2; ++start)
            runTask(InterruptedRecordingRecovery::recover(
                        database, backend.sharedClient(), folder,
                        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
                    std::chrono::seconds(60));

        // The commit's path is the same for all memories, so the id in the body decides which ones
        // count; each comparison adds 0 or 1.
        std::size_t commits = 0;
        for (const auto& commit : backend.server().requests("POST", "/api/private/transcribe-manage"))
            commits += bodyOf(commit)["memoryId"] == session.memoryId()->toStdString();
        EXPECT_EQ(commits, 1u);
        // Unanswered audio makes 3 requests, two tries in the session and one at the next start.
        // An unanswered summary makes 2, one in each. An answered step stays at 1.
        EXPECT_EQ(backend.server().requests("POST", memory + "/audio").size(), when.audioAnswered ? 1u : 3u);
        EXPECT_EQ(backend.server().requests("POST", memory + "/summarize").size(), when.summaryAnswered ? 1u : 2u);
        EXPECT_TRUE(leasesEnded());
    }
}

// A recovery started while a stop is under way (its account opened again) leaves the row to the
// stop, from the stop's first step on: the memory is committed once.
TEST_F(RecordingViewModelSaveTest, ARecoveryDuringAStopLeavesTheRowToTheStop)
{
    startRecording();
    const QString id = *model.memoryId();
    const QString folder = QFileInfo(*model.recorder().audioFileURL()).path();

    // The call runs up to its first suspension and is left there unawaited, so the claim checked
    // next must have been made in that first stretch.
    auto stopping = model.stop();
    EXPECT_TRUE(RecordingFollowUp::isClaimed(id)) << "claimed before the recorder stops";
    // Runs to its end before the stop is awaited. Without the claim it could take the unfinished
    // row for an interrupted recording and commit it a second time.
    runTask(InterruptedRecordingRecovery::recover(database, backend.sharedClient(), folder,
                                                  [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            std::chrono::seconds(60));
    runTask(std::move(stopping));

    ASSERT_EQ(model.completedMemoryId(), model.memoryId());
    EXPECT_EQ(backend.server().requests("POST", "/api/private/transcribe-manage").size(), 1u);
    ASSERT_TRUE(waitUntil([&] {
        return !backend.server().requests("POST", memoryPath("/summarize")).empty() && leasesEnded();
    }));
    // The claim must go once the work is done, or a later recovery in the same process would go on
    // leaving this row alone.
    EXPECT_FALSE(RecordingFollowUp::isClaimed(id));
}

// The on-device engine's commit saves the live lines itself: trimmed at the silence, ordered by
// chunk then segment, each in its saved form, into the row and the request alike.
TEST_F(RecordingViewModelSaveTest, LocalCommitSavesOrderedTrimmedLines)
{
    startRecording();
    const auto line = [](const char* text, double start, std::optional<double> end, int chunk, int segment) {
        return Line{QUuid::createUuid(), QString::fromLatin1(text), start, end, chunk, segment, std::nullopt};
    };
    // Given out of order on purpose. By chunk and then segment they sort as zero (0, 0), first (1,
    // 0), second (1, 1), edge (5, 0) and late (6, 0).
    model.setTranscriptLines({line("second", 12, 14.5, 1, 1), line("first", 10, std::nullopt, 1, 0),
                              line("zero", 1.25, 3, 0, 0), line("late", 60, 61, 6, 0), line("edge", 59.5, 60, 5, 0)});
    // The boundary itself is tested: "late" starts at 60 and is dropped, while "edge" ends at 60
    // and stays.
    model.setTrimLinesFrom(60);

    ASSERT_TRUE(runTask(model.commitLocalTranscript(*model.memoryId())));

    // "first" has no end and is saved as ending at 13 s, 3 s after its start, although "second"
    // already begins at 12 s.
    const nlohmann::json expected = {"[00:00:01.250 --> 00:00:03.000] zero", "[00:00:10.000 --> 00:00:13.000] first",
                                     "[00:00:12.000 --> 00:00:14.500] second",
                                     "[00:00:59.500 --> 00:01:00.000] edge"};
    const auto commits = backend.server().requests("POST", "/api/private/transcribe-manage");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(bodyOf(commits[0])["lines"], expected);
    // The lines were trimmed before sending, so the request carries no trim point as well.
    EXPECT_FALSE(bodyOf(commits[0]).contains("trimFromSeconds"));
    EXPECT_EQ(nlohmann::json::parse(*column("rawOutput")), expected);
    EXPECT_EQ(column("status"), "done");
    EXPECT_EQ(column("processingStatus"), "done");

    // The earliest line starts at 1.25 s, so trimming from 1 s leaves none. The commit then
    // returns false and sets an error instead of saving an empty transcript.
    model.setTrimLinesFrom(1);
    EXPECT_FALSE(runTask(model.commitLocalTranscript(*model.memoryId())));
    EXPECT_EQ(model.error(), QStringLiteral("No transcript to save"));
}

TEST_F(RecordingViewModelSaveTest, DeleteRemovesTheRowWhileTearDownKeepsIt)
{
    startRecording();
    ASSERT_EQ(column("status"), "recording");
    // Closing the session ends its lease but leaves the row as "recording", the state in which a
    // cut-short recording is also left.
    runTask(model.tearDown());
    EXPECT_FALSE(model.isRecording());
    EXPECT_TRUE(leasesEnded());
    EXPECT_EQ(column("status"), "recording");

    // The same model can start again after tearDown(). From here column() reads the row of the
    // model's current memory.
    startRecording();
    runTask(model.deleteRecording());
    EXPECT_TRUE(model.isDeleting());
    EXPECT_TRUE(model.transcriptLines().empty());
    EXPECT_TRUE(leasesEnded());
    // The status had a value while recording, so nullopt here means that the row is gone.
    EXPECT_FALSE(column("status"));
}

// Notes saved by hand: the failures and the slow save are the test's to decide.
class ScriptedNotes final : public NoteSyncing {
public:
    // Notes the text before it may fail, so `sent` counts attempts and not successful saves.
    QCoro::Task<MutationResponse> setMemoryNotes(QString, QString notes) override
    {
        sent.push_back(notes);
        // Runs in the middle of a save, before its answer, which lets a test type at exactly that
        // moment.
        if (onSave)
            onSave();
        // Each failing save uses up one failure. The exception is thrown inside a coroutine, so it
        // reaches whoever awaits the save.
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("offline");
        }
        co_return MutationResponse{};
    }
    QCoro::Task<std::optional<QString>> memoryNotes(QString) override { co_return std::nullopt; }
    QCoro::Task<void> createTextNote(QString) override { co_return; }
    QCoro::Task<TextNoteNaming> nameTextNote(QString) override { co_return TextNoteNaming{}; }
    QCoro::Task<ImproveNotesResult> improveNotes(QString, QString) override { co_return ImproveNotesResult{}; }

    std::vector<QString> sent;
    int failuresLeft = 0;
    std::function<void()> onSave;
};

TEST_F(RecordingViewModelSaveTest, NotesSaveOnceAfterABurstAndRetryWhileRecording)
{
    startRecording();
    auto notes = std::make_shared<ScriptedNotes>();
    model.setNotesService(notes);
    // One millisecond each, so the debounce and the retry run for real without slowing the test.
    model.setNotesDebounce(std::chrono::milliseconds(1));
    model.setNotesRetryDelay(std::chrono::milliseconds(1));

    // Three edits in a row lead to one save, of "abc". It fails once, and the retry sends the same
    // text, which gives the two equal entries below.
    notes->failuresLeft = 1;
    for (const char* text : {"a", "ab", "abc"})
        model.updateNotes(QString::fromLatin1(text));
    // `sent` grows before the answer is handled, so the test also waits for the save task to end
    // before it reads the saved base.
    ASSERT_TRUE(waitUntil([&] { return notes->sent.size() == 2 && !model.hasNotesSaveTask(); }));
    EXPECT_EQ(notes->sent, (std::vector<QString>{QStringLiteral("abc"), QStringLiteral("abc")}));
    EXPECT_EQ(model.editedNotes().base, QStringLiteral("abc"));

    // Restoring the saved text schedules nothing; typing during a save sends the newer text after.
    model.updateNotes(QStringLiteral("abcd"));
    // Back at the saved base there is nothing to send, so the save scheduled for "abcd" is dropped
    // as well.
    model.updateNotes(QStringLiteral("abc"));
    EXPECT_FALSE(model.hasNotesSaveTask());
    notes->onSave = [&] {
        notes->onSave = nullptr;
        model.updateNotes(QStringLiteral("abcdef"));
    };
    model.updateNotes(QStringLiteral("abcde"));
    // Four in all: the two attempts for "abc", then "abcde", then the "abcdef" typed while that
    // one was being saved.
    ASSERT_TRUE(waitUntil([&] { return notes->sent.size() == 4 && !model.hasNotesSaveTask(); }));
    EXPECT_EQ(notes->sent[2], QStringLiteral("abcde"));
    EXPECT_EQ(notes->sent[3], QStringLiteral("abcdef"));
    EXPECT_EQ(model.editedNotes().base, QStringLiteral("abcdef"));
}

// A key every half second never leaves the 1.5-second pause: however long the typing goes on, the
// notes are saved once, that pause after the last key.
TEST_F(RecordingViewModelSaveTest, NotesTypedWithoutAPauseAreSavedOnceTheTypingStops)
{
    startRecording();
    auto notes = std::make_shared<ScriptedNotes>();
    model.setNotesService(notes);
    // Moves the pause onto notesTime, which advances only when the test says so; the debounce
    // keeps its default length.
    model.setNotesPause([this](std::chrono::milliseconds duration, std::stop_token) { return notesTime.sleeper()(duration); });

    QString typed;
    // 24 keys, each followed by 500 ms, make 12 s of typing. Each key must start the pause anew,
    // or a save would go out after the third step.
    for (int key = 0; key < 24; ++key) {
        typed += u'k';
        model.updateNotes(typed);
        notesTime.advance(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(notes->sent.empty()) << "12 s of typing without a pause";
    // The loop already let 500 ms pass after the last key, so 999 ms more make 1,499 and the next
    // millisecond completes the 1,500.
    notesTime.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(notes->sent.empty()) << "the last key was typed 1.499 s ago";
    notesTime.advance(std::chrono::milliseconds(1));
    // Checked without waiting: the save has run by the time advance() returns.
    EXPECT_EQ(notes->sent, (std::vector<QString>{typed}));
    EXPECT_FALSE(model.hasNotesSaveTask());
}

// The program may be killed before a pause in typing ends: until a save took them, the notes are in
// the account's journal under the memory's own key, where the memory's screen finds them after a
// restart.
TEST_F(RecordingViewModelSaveTest, NotesStayInTheJournalUntilASaveTookThem)
{
    startRecording();
    auto notes = std::make_shared<ScriptedNotes>();
    model.setNotesService(notes);
    model.setNotesPause([this](std::chrono::milliseconds duration, std::stop_token) { return notesTime.sleeper()(duration); });
    const QString key = DraftJournal::memoryNotesKey(*model.memoryId());
    // Reads the draft as a new process would: it waits until the journal has finished writing,
    // then opens the same folder with a second journal, so the answer comes from disk and not from
    // memory.
    const auto afterRestart = [&] {
        EXPECT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
        return test::RestartedJournal(database->drafts()->folder()).read(key);
    };
    const DraftJournal::Draft typed{QStringLiteral("Ask about pricing"), QString()};

    model.updateNotes(typed.text);
    EXPECT_TRUE(notes->sent.empty());
    EXPECT_EQ(afterRestart(), typed);

    notes->failuresLeft = 1;
    notesTime.advance(model.notesDebounce());
    // After the failed save the task is still there, because it is waiting out the retry delay on
    // notesTime.
    ASSERT_TRUE(waitUntil([&] { return notes->sent.size() == 1 && model.hasNotesSaveTask(); }));
    EXPECT_EQ(afterRestart(), typed) << "a failed save keeps them";

    notesTime.advance(model.notesRetryDelay());
    // The base changes only when a save has succeeded, so waiting for it, and not just for the
    // second attempt, ensures that the answer was handled.
    ASSERT_TRUE(waitUntil([&] { return notes->sent.size() == 2 && model.editedNotes().base == typed.text; }));
    // A successful save removes the draft; left behind, it would come back after a restart as if
    // it were still unsaved.
    EXPECT_EQ(afterRestart(), std::nullopt);
}

// The input of one call and the requests it must cause. `source` is compared only when a PUT was
// sent.
struct CalendarLinkCase {
    const char* name;
    bool target;
    bool isAutomatic;
    bool rejected;
    size_t puts;
    size_t deletes;
    std::optional<std::string> source;
};

// What reaches the backend for each combination of link target and rejected event.
TEST_F(RecordingViewModelSaveTest, CalendarLinkSendsTheLinkOrTheRejection)
{
    // A link and a rejection together send just the PUT, as the third row shows; the DELETE goes
    // out when there is a rejection and no link.
    const CalendarLinkCase cases[] = {
        {"automatic link", true, true, false, 1, 0, "auto"},
        {"user's link", true, false, false, 1, 0, std::nullopt},
        {"link wins over rejection", true, true, true, 1, 0, "auto"},
        {"rejection only", false, false, true, 0, 1, std::nullopt},
        {"nothing", false, false, false, 0, 0, std::nullopt},
    };
    const QString memoryId = QStringLiteral("m-1");
    // No recording is started in this test, so saving notes gives the backend the memory m-1
    // before links are sent for it.
    runTask(MemoryEndpoints(backend.client()).setMemoryNotes(memoryId, QStringLiteral("made")));
    const std::string path = "/api/private/mobile/memories/m-1/calendar-link";
    for (const CalendarLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend.server().clearRequests();
        std::optional<MemoryCalendarLinkTarget> target;
        if (c.target)
            target = MemoryCalendarLinkTarget{QStringLiteral("google"), QStringLiteral("primary"),
                                              QStringLiteral("ev-1"), std::nullopt, std::nullopt};
        // Called without a session: everything it needs comes in as arguments, so it does not
        // depend on a model staying alive.
        runTask(RecordingViewModel::sendCalendarLink(
            backend.sharedClient(), memoryId, target, c.isAutomatic,
            c.rejected ? std::optional(QStringLiteral("ev-2")) : std::nullopt));
        const auto puts = backend.server().requests("PUT", path);
        const auto deletes = backend.server().requests("DELETE", path);
        ASSERT_EQ(puts.size(), c.puts);
        ASSERT_EQ(deletes.size(), c.deletes);
        if (!puts.empty()) {
            const auto body = bodyOf(puts[0]);
            // A body without `source` becomes nullopt, so one comparison covers both the automatic
            // link and the user's.
            EXPECT_EQ(body.contains("source") ? std::optional(body["source"].get<std::string>()) : std::nullopt,
                      c.source);
        }
        if (!deletes.empty()) {
            EXPECT_EQ(backend.server().rejectedCalendarEvents("m-1"), std::vector<std::string>{"ev-2"});
        }
    }
}

TEST_F(RecordingViewModelSaveTest, CalendarLinkGivesUpAfterTwoFailedAttempts)
{
    const std::string path = "/api/private/mobile/memories/m-1/calendar-link";
    // Three failures are queued for two expected attempts, so a third attempt would fail too and
    // show up in the count.
    backend.server().failNext("PUT", path, {.status = 500, .body = "{}"}, 3);

    runTask(RecordingViewModel::sendCalendarLink(
        backend.sharedClient(), QStringLiteral("m-1"),
        MemoryCalendarLinkTarget{QStringLiteral("google"), QStringLiteral("primary"), QStringLiteral("ev-1"),
                                 std::nullopt, std::nullopt},
        false, std::nullopt));

    EXPECT_EQ(backend.server().requests("PUT", path).size(), 2u);
    const auto warnings = log->named(QStringLiteral("Calendar event not linked"));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1].fields.value(QStringLiteral("attempt")), QStringLiteral("2"));
}

// At start the stand-in's calendar has a stand-up under way: it suggests the type and, being the
// only current event, is linked automatically; the save sends that link as automatic.
TEST_F(RecordingViewModelSaveTest, TheEventUnderWayAtStartIsSuggestedAndLinked)
{
    // The event under way is found by time, so the backend's calendar must share the test clock's
    // moment, and must do so before the start that triggers the search.
    backend.server().setCalendarNow(std::chrono::system_clock::time_point(clock.now().time_since_epoch()));
    startRecording();
    // The search goes on after start() has returned, so its result cannot be read straight away.
    ASSERT_TRUE(waitUntil([&] { return !model.isFindingCalendarEvent(); }));

    EXPECT_EQ(model.selection().captureType, QStringLiteral("standup"));
    EXPECT_FALSE(model.selectionChosenByUser());
    ASSERT_TRUE(model.calendarLinkTarget());
    EXPECT_EQ(model.calendarLinkTarget()->eventId, QStringLiteral("ev-standup"));
    EXPECT_TRUE(model.calendarLinkIsAutomatic());
    // The row takes over the suggested type separately from the model, hence a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return column("captureType") == "standup"; }));

    runTask(model.stop());
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("PUT", memoryPath("/calendar-link")).empty(); }));
    // Marked "auto", unlike the user's own link in the first test, which has no source.
    EXPECT_EQ(bodyOf(backend.server().requests("PUT", memoryPath("/calendar-link"))[0])["source"], "auto");
    // The work after the save ends with the summary and the upload.
    ASSERT_TRUE(waitUntil([&] {
        return leasesEnded() && !backend.server().requests("POST", memoryPath("/summarize")).empty();
    }));
}

TEST_F(RecordingViewModelSaveTest, AChosenTypeStaysWhateverTheCalendarSays)
{
    backend.server().setCalendarNow(std::chrono::system_clock::time_point(clock.now().time_since_epoch()));
    // Configured again with a type before the start; the fixture had passed none, which left the
    // choice to the calendar.
    model.configure(backend.sharedClient(), database, QStringLiteral("1-1-notes"));
    startRecording();
    ASSERT_TRUE(waitUntil([&] { return !model.isFindingCalendarEvent(); }));

    EXPECT_EQ(model.selection().captureType, QStringLiteral("1-1-notes"));
    // The event is still found and kept; it just does not replace the type.
    ASSERT_TRUE(model.calendarEvent());
    EXPECT_EQ(model.calendarEvent()->id, QStringLiteral("ev-standup"));
}

// The request during which the session is deleted. Without a status the answer is merely late;
// with one it is late and an error.
struct ReleaseCase {
    const char* name;
    const char* method;
    const char* tail;
    std::optional<int> status;
};

// The screen may go at any await of the work after a stop: the calendar link, participants and
// summary still go out, the upload ends its lease, and nothing resumes into the gone session.
TEST_F(RecordingViewModelSaveTest, ASessionReleasedDuringTheWorkAfterAStopStillGetsItsSummary)
{
    const ReleaseCase cases[] = {
        {"calendar link", "PUT", "/calendar-link", std::nullopt},
        {"notes saved", "PUT", "/notes", std::nullopt},
        {"notes failing", "PUT", "/notes", 500},
        {"participants", "PUT", "/attendees", std::nullopt},
        {"summary", "POST", "/summarize", std::nullopt},
        {"audio upload", "POST", "/audio", std::nullopt},
    };
    for (const ReleaseCase& when : cases) {
        SCOPED_TRACE(when.name);
        backend.server().clearRequests();
        // Created with new because the test must destroy it at a chosen moment, in the middle of
        // the work after the stop.
        auto* session = new RecordingViewModel(hardware, environment, clock);
        session->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        session->configure(backend.sharedClient(), database, std::nullopt);
        runTask(session->start());
        ASSERT_TRUE(session->isRecording());
        ASSERT_TRUE(hardware.lastEngine()->pushConstant(0.5f, 4096));
        runTask(session->saveAttendees({QStringLiteral("Ana")}));
        session->updateNotes(QStringLiteral("agenda"));
        session->linkCalendarEvent({QStringLiteral("google"), QStringLiteral("primary"), QStringLiteral("ev-1"),
                                    std::nullopt, std::nullopt});
        const std::string memory = "/api/private/mobile/memories/" + session->memoryId()->toStdString();
        const std::string held = memory + when.tail;
        // The answer is held back for 400 ms, which leaves time to delete the session while the
        // work is suspended on this request.
        backend.server().failNext(when.method, held,
                                  {.delay = std::chrono::milliseconds(400), .status = when.status, .body = "{}"});

        runTask(session->stop());
        ASSERT_EQ(session->completedMemoryId(), session->memoryId());
        // The request has arrived but its answer is still held, so the delete below falls exactly
        // at the await the case names.
        ASSERT_TRUE(waitUntil([&] { return !backend.server().requests(when.method, held).empty(); }));
        delete session;

        ASSERT_TRUE(waitUntil([&] {
            return !backend.server().requests("POST", memory + "/summarize").empty() && leasesEnded();
        }));
        // Exactly one of each, in all six cases: losing the session must neither drop a step nor
        // send it twice, even when saving the notes failed.
        EXPECT_EQ(backend.server().requests("PUT", memory + "/calendar-link").size(), 1u);
        EXPECT_EQ(backend.server().requests("PUT", memory + "/attendees").size(), 1u);
    }
}

} // namespace
} // namespace keldra::test
