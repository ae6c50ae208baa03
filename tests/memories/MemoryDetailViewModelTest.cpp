// Loading and following a memory's local row: a real account database written as sync writes it,
// a detail sync whose catch-up the test announces, and a detail-ready timer the test moves.

#include "memories/MemoryDetailViewModel.h"

#include "core/Detached.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DraftJournal.h"
#include "storage/TranscriptRecord.h"
#include "support/ManualSleep.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "sync/DetailShapeSubscribing.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Records what the model asks of the detail sync; the test decides when it has caught up.
class RecordingDetailSync final : public DetailShapeSubscribing {
public:
    void startDetailSync(const QString& table, const QString& column, const QString& value,
                         std::function<void()> onCaughtUp) override
    {
        // Calls are kept as plain text, such as "start transcript:id:mem-1", so a test can compare
        // both their order and their arguments.
        calls.push_back("start " + key(table, column, value));
        // The callback is stored, not called, so a load stays open until the test calls catchUp().
        waiters.push_back(std::move(onCaughtUp));
    }
    void stopDetailSync(const QString& table, const QString& column, const QString& value) override
    {
        // The stored callback is deliberately not removed: a test can thereby deliver a catch-up
        // that arrives after the stop.
        calls.push_back("stop " + key(table, column, value));
    }
    void requestDetailRefetch(const QString& table, const QString& column, const QString& value,
                              const QString& version) override
    {
        // Nothing is filtered here, so a version that is asked for repeatedly appears repeatedly.
        calls.push_back("refetch " + key(table, column, value) + " " + version);
    }
    void clearDetailRefetch(const QString& table, const QString& column, const QString& value) override
    {
        calls.push_back("clear " + key(table, column, value));
    }

    void catchUp()
    {
        // The list is emptied before the callbacks run. Each one is called once, and a callback
        // that starts another sync adds to the new list without disturbing this loop.
        for (const auto& waiter : std::exchange(waiters, {}))
            waiter();
    }

    std::vector<QString> calls;
    std::vector<std::function<void()>> waiters;

private:
    static QString key(const QString& table, const QString& column, const QString& value)
    {
        return table + ':' + column + ':' + value;
    }
};

// Carries output, meeting and user notes, so it is presentable as it stands. Tests for lighter
// rows take columns away from it.
TranscriptRecord memoryRow()
{
    TranscriptRecord row;
    row.id = QStringLiteral("mem-1");
    row.name = QStringLiteral("Weekly sync");
    row.status = QStringLiteral("done");
    row.output = QStringLiteral(R"([{"speaker":"mic","startSeconds":0,"endSeconds":1,"text":"Hello"}])");
    row.meeting = QStringLiteral(R"({"attendees":["Ann"],"minutes":{"summary":"Gist"}})");
    row.userNotes = QStringLiteral("Notes");
    row.createdAt = QStringLiteral("2026-03-03 16:30:00");
    row.updatedAt = QStringLiteral("2026-03-03 16:30:00");
    return row;
}

class MemoryDetailViewModelTest : public ::testing::Test {
protected:
    // The database, sync, clock and model already exist through their member initializers. Both
    // the database and the sync have to be set before a load, which otherwise ends at once with an
    // error.
    MemoryDetailViewModelTest()
    {
        // The stop token is not passed on, so the sleep cannot be ended through it; the test moves
        // time itself.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        model->setDatabase(database);
        model->setShapeSyncManager(sync);
    }

    // A test may have closed the queue already to make the observation fail, so this can be the
    // second close.
    ~MemoryDetailViewModelTest() override { database->dbQueue()->close(); }

    // As shape sync writes a row: one transaction that replaces it.
    void write(const TranscriptRecord& row, const std::shared_ptr<AppDatabase>& into = nullptr)
    {
        (into ? into : database)->dbQueue()->write([&](SQLite::Database& db) {
            // Removal and insertion share one write, so an observer does not see the memory
            // missing in between. The same helper serves for the first write and for later
            // changes, as deleting an absent row does nothing.
            SQLite::Statement remove(db, "DELETE FROM transcript WHERE id = ?");
            remove.bind(1, row.id.toStdString());
            remove.exec();
            row.insert(db);
        });
    }

    // Starts load() and reports when it has returned.
    std::shared_ptr<bool> startLoad()
    {
        // Shared between the test and the running load, because a failed assertion can end the
        // test while the load is still suspended.
        auto returned = std::make_shared<bool>(false);
        detach([model = model, returned]() -> QCoro::Task<void> {
            auto loading = model->load();
            // Set after the await, so it stays false while the load waits and also if the load
            // throws.
            co_await std::move(loading);
            *returned = true;
        }, QStringLiteral("test"));
        return returned;
    }

    // Loads a stored row until it shows.
    void show(const TranscriptRecord& row)
    {
        // Stored before the load, so the load can end through the row, without a catch-up and
        // without moving time.
        write(row);
        runTask(model->load());
        // A failure here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(model->detail());
    }

    static std::shared_ptr<AppDatabase> freshDatabase(const char* name)
    {
        const QString folder = folderOf(name);
        try {
            // Removes what an earlier run left behind, since the folder name is the same on every
            // run.
            AppDatabase::removeDatabase(folder);
        } catch (const std::exception&) {
            // Not made yet.
        }
        return std::make_shared<AppDatabase>(folder);
    }

    // The folder of freshDatabase(name), for a database opened again as a restart does.
    static QString folderOf(const char* name)
    {
        // The test's name is part of the folder, so tests do not share a database. The second part
        // separates several databases within one test, as in "AStoredRowIsShownAndFollowed-a".
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("memory-detail.test/") + QString::fromLatin1(test->name()) + QLatin1Char('-')
               + QString::fromLatin1(name);
    }

    std::shared_ptr<AppDatabase> database = freshDatabase("a");
    std::shared_ptr<RecordingDetailSync> sync = std::make_shared<RecordingDetailSync>();
    test::ManualSleep time;
    test::TestClock clock;
    // Declared last and so destroyed first, while the clock and the manual time it was given still
    // exist. It is held by a shared pointer so that startLoad() can keep it too.
    std::shared_ptr<MemoryDetailViewModel> model =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false, clock);
};

TEST_F(MemoryDetailViewModelTest, WithoutLocalSyncTheLoadFailsAtOnce)
{
    MemoryDetailViewModel bare(QStringLiteral("mem-1"), nullptr, false, clock);
    // Neither a database nor a sync was set. The load has to return by itself, as nothing here
    // could end a wait.
    runTask(bare.load());
    EXPECT_EQ(bare.error(), QStringLiteral("Local sync unavailable"));
    EXPECT_FALSE(bare.isLoading());
}

TEST_F(MemoryDetailViewModelTest, AStoredRowIsShownAndFollowed)
{
    show(memoryRow());
    // The sync is started even though the row was already stored, because later changes have to
    // come in as well.
    EXPECT_EQ(sync->calls, std::vector<QString>{"start transcript:id:mem-1"});
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->detail()->summary.text, QStringLiteral("Gist"));
    EXPECT_EQ(model->attendees(), QStringList{"Ann"});
    EXPECT_EQ(model->notes().local, QStringLiteral("Notes"));
    EXPECT_EQ(model->shell().title, QStringLiteral("Weekly sync"));

    TranscriptRecord renamed = memoryRow();
    renamed.editedName = QStringLiteral("Renamed");
    write(renamed);
    EXPECT_TRUE(waitUntil([&] { return model->displayTitle() == QStringLiteral("Renamed"); }));
    // One application for the load and one for the rename.
    EXPECT_EQ(model->snapshotApplyCount(), 2);

    // Shown already: a second load returns at once.
    runTask(model->load(), std::chrono::milliseconds(500));
}

TEST_F(MemoryDetailViewModelTest, CaughtUpWithoutARowEndsTheLoadWithNothingShown)
{
    const auto returned = startLoad();
    // Checked straight after the start, so load() has to set this before it first suspends.
    EXPECT_TRUE(model->isLoading());
    // The database is still empty: the catch-up alone says that no row will come.
    sync->catchUp();
    ASSERT_TRUE(waitUntil([&] { return *returned; }));
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->didTimeout());
    EXPECT_TRUE(model->isDetailCaughtUp());
    EXPECT_FALSE(model->detail());
}

TEST_F(MemoryDetailViewModelTest, NothingInTimeTimesOutAndALateRowIsStillShown)
{
    const auto returned = startLoad();
    // One millisecond short of the limit of 2500.
    time.advance(std::chrono::milliseconds(2499));
    EXPECT_FALSE(*returned);
    time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return *returned; }));
    EXPECT_TRUE(model->didTimeout());
    EXPECT_FALSE(model->isLoading());

    // Running out of time ends the load but not the observation, so a row written afterwards still
    // reaches the model.
    write(memoryRow());
    ASSERT_TRUE(waitUntil([&] { return model->detail().has_value(); }));
    EXPECT_TRUE(model->didTimeout()) << "until the next load";

}

TEST_F(MemoryDetailViewModelTest, ASecondLoadWithNothingShownArmsTheTimerAgain)
{
    const auto first = startLoad();
    time.advance(std::chrono::milliseconds(2500));
    ASSERT_TRUE(waitUntil([&] { return *first; }));
    // Kept to show that the second load belongs to the same visit: the generation does not change
    // and the sync is not started again. Just the timer is new.
    const int generation = model->loadGeneration();

    const auto second = startLoad();
    // The second load clears the timeout of the first before it waits, or the screen would show
    // both states.
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->didTimeout());
    time.advance(std::chrono::milliseconds(2500));
    ASSERT_TRUE(waitUntil([&] { return *second; }));
    EXPECT_TRUE(model->didTimeout());
    EXPECT_EQ(model->loadGeneration(), generation);
    EXPECT_EQ(sync->calls, std::vector<QString>{"start transcript:id:mem-1"});
}

TEST_F(MemoryDetailViewModelTest, AfterDeactivateNothingOfThatVisitChangesTheModel)
{
    const auto returned = startLoad();
    model->deactivate();
    // Deactivating also releases a load that is still waiting, without a catch-up, a row or moved
    // time.
    ASSERT_TRUE(waitUntil([&] { return *returned; }));
    EXPECT_EQ(sync->calls, (std::vector<QString>{"start transcript:id:mem-1", "stop transcript:id:mem-1"}));

    // Everything that could have ended the load now comes too late: the catch-up, the row and the
    // timer. None may touch the model.
    sync->catchUp();
    write(memoryRow());
    time.advance(std::chrono::milliseconds(2500));
    // Lets queued deliveries run first; without this the checks below could pass merely because
    // nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->isDetailCaughtUp());
    EXPECT_FALSE(model->didTimeout());
    EXPECT_FALSE(model->detail());
    EXPECT_FALSE(model->detailObservationTask());
}

TEST_F(MemoryDetailViewModelTest, ARowLighterThanTheShownDetailIsNotApplied)
{
    show(memoryRow());
    TranscriptRecord light = memoryRow();
    // The shown detail has a transcript and this row has none, so applying it would take content
    // off the screen.
    light.output.reset();
    light.isFavorite = true;
    write(light);
    // This row marks the end of the wait: once its title shows, the lighter one before it has been
    // passed over. Waiting for something not to happen would have no end of its own.
    TranscriptRecord full = memoryRow();
    full.name = QStringLiteral("After");
    write(full);
    ASSERT_TRUE(waitUntil([&] { return model->detail()->title == QStringLiteral("After"); }));
    EXPECT_FALSE(model->isFavorite()) << "the light row was skipped whole";
    // The first row and this one were applied; the light one is not counted.
    EXPECT_EQ(model->snapshotApplyCount(), 2);
}

TEST_F(MemoryDetailViewModelTest, ALightChangeUpdatesLightStateWithoutRebuildingTheDetail)
{
    show(memoryRow());
    // Connected after the first row was shown, so building the detail for the first time is not
    // counted.
    int rebuilds = 0;
    QObject::connect(model.get(), &MemoryDetailViewModel::detailChanged, [&] { ++rebuilds; });
    QObject::connect(model.get(), &MemoryDetailViewModel::notesChanged, [&] { ++rebuilds; });
    TranscriptRecord favourite = memoryRow();
    favourite.isFavorite = true;
    favourite.processingStatus = QStringLiteral("processing");
    write(favourite);
    ASSERT_TRUE(waitUntil([&] { return model->isFavorite(); }));
    EXPECT_TRUE(model->summaryInProgressFromSync());
    // Still 1 although the favourite flag has changed: the count stands for applied details, not
    // for light state.
    EXPECT_EQ(model->snapshotApplyCount(), 1);
    EXPECT_EQ(rebuilds, 0) << "neither the detail nor the notes were written";
}

TEST_F(MemoryDetailViewModelTest, TheRowsProcessingStatusSetsOrClearsTheSummaryError)
{
    const QString couldNot = QStringLiteral("The AI could not summarize this recording. Please try again.");
    // A failure shows the error from the progress JSON, or the general sentence if the JSON is
    // absent or has no error. "done" clears the error. "queued" leaves it alone, and so does even
    // a failure while this model is summarising, when the row may still describe the previous
    // attempt.
    struct Case {
        const char* status;
        std::optional<QString> progress;
        bool summarizing;
        std::optional<QString> expected;
    } const cases[] = {
        {"failed", QStringLiteral(R"({"error":"Model overloaded"})"), false, QStringLiteral("Model overloaded")},
        {"failed", std::nullopt, false, couldNot},
        {"failed", QStringLiteral(R"({"pct":"not a number"})"), false, couldNot},
        {"done", std::nullopt, false, std::nullopt},
        {"failed", std::nullopt, true, QStringLiteral("earlier")},
        {"queued", std::nullopt, false, QStringLiteral("earlier")},
    };
    show(memoryRow());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.summarizing ? " while summarising" : ""));
        // Put back for every entry, so that "earlier" in the result means the row left the error
        // untouched.
        model->setSummarizeError(QStringLiteral("earlier"));
        model->setIsSummarizing(c.summarizing);
        TranscriptRecord row = memoryRow();
        row.processingStatus = QString::fromLatin1(c.status);
        row.progress = c.progress;
        // Handed over directly with the current generation, so the result can be checked at once
        // instead of waiting for the database observation.
        model->applyRowIfNeeded(row, model->loadGeneration());
        EXPECT_EQ(model->summarizeError(), c.expected);
    }
}

TEST_F(MemoryDetailViewModelTest, PendingValuesGiveWayWhenTheRowConfirmsThem)
{
    show(memoryRow());
    model->setPendingAttendees(QStringList{"Ann", "Bo"});
    CaptureSelection standup;
    standup.captureType = QStringLiteral("standup");
    model->setPendingSelection(standup);

    // This row has one attendee and another capture type, so it confirms neither value. Giving way
    // to it would make the user's change jump back on screen.
    TranscriptRecord other = memoryRow();
    other.captureType = QStringLiteral("one-on-one");
    model->applyRowIfNeeded(other, model->loadGeneration());
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo"}));
    EXPECT_EQ(model->selection(), standup);

    // Both values now equal the pending ones, so these are dropped. The getters return the same as
    // before, but from the row.
    TranscriptRecord confirmed = memoryRow();
    confirmed.meeting = QStringLiteral(R"({"attendees":["Ann","Bo"]})");
    confirmed.captureType = QStringLiteral("standup");
    model->applyRowIfNeeded(confirmed, model->loadGeneration());
    EXPECT_EQ(model->pendingAttendees(), std::nullopt);
    EXPECT_EQ(model->pendingSelection(), std::nullopt);
    EXPECT_EQ(model->syncedAttendees(), (QStringList{"Ann", "Bo"}));
    EXPECT_EQ(model->selection(), standup);
}

TEST_F(MemoryDetailViewModelTest, AStaleRowWaitsForTheCatchUpAndAsksForItsHeavyColumnsOnce)
{
    TranscriptRecord listed = memoryRow();
    // Without these three columns, but with a version, the row announces content that is not
    // stored locally yet.
    listed.output.reset();
    listed.meeting.reset();
    listed.userNotes.reset();
    listed.detailVersion = QStringLiteral("v7");
    write(listed);
    const auto returned = startLoad();
    // Gives the row a chance to be delivered, so that the absent detail is a decision of the model
    // and not just a delay.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->detail()) << "heavy columns are missing before the catch-up";

    // Once caught up, the row is accepted as it is, and its heavy columns are asked for by
    // version.
    sync->catchUp();
    ASSERT_TRUE(waitUntil([&] { return *returned; }));
    ASSERT_TRUE(model->detail());
    // Each applied row asks again; the detail sync restarts once per version.
    EXPECT_EQ(std::set<QString>(sync->calls.begin(), sync->calls.end()),
              (std::set<QString>{"start transcript:id:mem-1", "refetch transcript:id:mem-1 v7"}));

    // The same version, now with its heavy columns. That answers the request, so the model has it
    // cleared, and a later request for this version is not held back.
    TranscriptRecord fetched = memoryRow();
    fetched.detailVersion = QStringLiteral("v7");
    write(fetched);
    ASSERT_TRUE(waitUntil([&] { return model->snapshotApplyCount() == 2; }));
    EXPECT_EQ(sync->calls.back(), QStringLiteral("clear transcript:id:mem-1"));
}

TEST_F(MemoryDetailViewModelTest, EmptyNotesInTheRowCountOnlyUntilTheServersNotesWereFetched)
{
    show(memoryRow());
    TranscriptRecord cleared = memoryRow();
    // An empty text that is present, unlike reset(), which would make the column absent.
    cleared.userNotes = QString();
    // With the server's notes fetched, the empty text in the row is not taken as a deletion and
    // the notes stay.
    model->setServerNotesFetched(true);
    model->applyRowIfNeeded(cleared, model->loadGeneration());
    EXPECT_EQ(model->notes().local, QStringLiteral("Notes"));

    // Past the minute in which the empty text counts as an echo of the base it replaced.
    clock.advance(std::chrono::minutes(1));
    model->setServerNotesFetched(false);
    // The row would otherwise be the same as the one handed over above; the new name makes it a
    // change.
    cleared.name = QStringLiteral("Rebuilt");
    model->applyRowIfNeeded(cleared, model->loadGeneration());
    EXPECT_EQ(model->notes().local, QString());
}

TEST_F(MemoryDetailViewModelTest, TheNextLoadFollowsAnewAfterTheObservationFailed)
{
    const auto returned = startLoad();
    // Closing the queue makes the observation fail, and the waiting load has to end with an error
    // instead of hanging.
    database->dbQueue()->close();
    ASSERT_TRUE(waitUntil([&] { return *returned; }));
    ASSERT_TRUE(model->error());
    EXPECT_FALSE(model->isLoading());

    // Retry, with the account's database reopened.
    const std::shared_ptr<AppDatabase> reopened = freshDatabase("b");
    write(memoryRow(), reopened);
    model->setDatabase(reopened);
    // Time is not moved, so this load succeeds only through a new observation on the new database.
    runTask(model->load(), std::chrono::seconds(2));
    EXPECT_EQ(model->error(), std::nullopt);
    ASSERT_TRUE(model->detail());
    EXPECT_EQ(model->detail()->title, QStringLiteral("Weekly sync"));
    // The fixture's destructor closes just its own database.
    reopened->dbQueue()->close();
}

TEST_F(MemoryDetailViewModelTest, PrimedShellYieldsToTheRowAndTextNotesAreKnownEarly)
{
    model->primeShell(QStringLiteral("From the list"), std::nullopt, 42);
    // An empty title and absent values leave what is there, so the title and the 42 seconds
    // survive this call.
    model->primeShell(QStringLiteral(""), std::nullopt, std::nullopt);
    EXPECT_EQ(model->shell(), (MemoryDetailViewModel::Shell{QStringLiteral("From the list"), std::nullopt, 42}));
    EXPECT_FALSE(model->isTextNote());
    // Known before any row is there, so the screen can choose its layout without waiting for the
    // load.
    model->setKnownTextNote(true);
    EXPECT_TRUE(model->isTextNote());

    show(memoryRow());
    // Once the row has been shown, priming changes nothing. The title is the row's, while 42 is
    // still there because the row has no duration to replace it.
    model->primeShell(QStringLiteral("Too late"), std::nullopt, 1);
    EXPECT_EQ(model->shell().title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(model->shell().durationSeconds, 42);
}

TEST(MemoryDetailRefreshTest, FetchesTheServersNotesOnlyWhenNoneAreKnown)
{
    test::TestBackend backend;
    const std::string path = "/api/private/mobile/memories/mem-demo-2";
    MemoryDetailViewModel model(QStringLiteral("mem-demo-2"), backend.sharedClient(), false);
    // Notes in the model, typed or saved, make the fetch unnecessary. It could only compete with
    // them.
    model.setNotesText(QStringLiteral("typed here"));
    runTask(model.refresh());
    model.setNotesText(QString());
    model.editNotes(QStringLiteral("saved before"));
    runTask(model.refresh());
    // Checked after both refreshes, so neither of them sent a request.
    EXPECT_TRUE(backend.server().requests("GET", path).empty());
    EXPECT_FALSE(model.serverNotesFetched());

    MemoryDetailViewModel empty(QStringLiteral("mem-demo-2"), backend.sharedClient(), false);
    runTask(empty.refresh());
    // Nothing is known in this model, so exactly one request goes out and its notes are taken
    // over.
    EXPECT_EQ(backend.server().requests("GET", path).size(), 1u);
    EXPECT_TRUE(empty.serverNotesFetched());
    EXPECT_EQ(empty.notes().local, QStringLiteral("Three options for the announcement post."));
    EXPECT_FALSE(empty.detail()) << "the detail comes from the local row only";
}

// Notes saves that never answer: the program is killed while its save is on the wire.
class UnansweredNotes final : public NoteSyncing {
public:
    // The promise is started but not finished, so a save that awaits it stays suspended as long as
    // this object lives.
    UnansweredNotes() { answer_.start(); }
    // Finishing lets a suspended save resume and end through its exception, instead of staying
    // suspended for good.
    ~UnansweredNotes() override { answer_.finish(); }

    QCoro::Task<MutationResponse> setMemoryNotes(QString, QString notes) override
    {
        // Noted before the wait, so a test can tell that the save is on its way.
        sent.push_back(notes);
        // A local copy of the future. After the wait nothing of this object is used, which matters
        // because it may already be gone when the save resumes.
        QFuture<void> answer = answer_.future();
        co_await answer;
        throw std::runtime_error("the program ended first");
    }
    // The remaining calls answer at once with empty values; these tests are about saving.
    QCoro::Task<std::optional<QString>> memoryNotes(QString) override { co_return std::nullopt; }
    QCoro::Task<void> createTextNote(QString) override { co_return; }
    QCoro::Task<TextNoteNaming> nameTextNote(QString) override { co_return TextNoteNaming{}; }
    QCoro::Task<ImproveNotesResult> improveNotes(QString, QString) override { co_return ImproveNotesResult{}; }

    std::vector<QString> sent;

private:
    QPromise<void> answer_;
};

TEST_F(MemoryDetailViewModelTest, NotesTypedBeforeACrashAreShownAndSentAfterTheRestart)
{
    struct Case {
        const char* name;
        // The memory's notes on the server when the program starts again.
        const char* serverNotes;
        const char* shown;
        std::vector<std::string> sent;
    };
    // The typed text was based on "Notes". If the server still has that, the typed text goes out
    // as it is. If the server has added a line above, both additions are merged into three lines,
    // and the merged text is sent. If the server already has the typed text, nothing is left to
    // send.
    const std::vector<Case> cases{
        {"unchanged", "Notes", "Notes\nCall Ann", {"Notes\nCall Ann"}},
        {"changed elsewhere, merged", "Agenda\nNotes", "Agenda\nNotes\nCall Ann", {"Agenda\nNotes\nCall Ann"}},
        {"already saved", "Notes\nCall Ann", "Notes\nCall Ann", {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The position in the vector gives each entry its own memory, so journal entries and
        // requests do not mix. It relies on the loop variable being a reference into the vector.
        const QString id = QStringLiteral("mem-draft-") + QString::number(&each - cases.data());
        TranscriptRecord row = memoryRow();
        row.id = id;
        {
            // Typed over the server's "Notes"; the save goes out and never comes back.
            const auto before = std::make_shared<MemoryDetailViewModel>(id, nullptr, false, clock);
            const auto notes = std::make_shared<UnansweredNotes>();
            before->setNoteService(notes);
            before->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
            before->setDatabase(database);
            before->setShapeSyncManager(sync);
            write(row);
            runTask(before->load());
            before->setNotesText(QStringLiteral("Notes\nCall Ann"));
            detach([before]() -> QCoro::Task<void> { co_await before->saveNotes(); }, QStringLiteral("test"));
            // Both are needed before the restart: the save must be out, and the journal must have
            // finished writing, or there might be no entry to take up.
            ASSERT_TRUE(waitUntil([&] { return notes->sent.size() == 1 && database->drafts()->isIdle(); }));
            before->deactivate();
        }

        // The restart: the account's database opened again on its folder, a new model for the memory.
        row.userNotes = QString::fromLatin1(each.serverNotes);
        write(row);
        test::TestBackend backend;
        const auto restarted = std::make_shared<AppDatabase>(folderOf("a"));
        MemoryDetailViewModel after(id, backend.sharedClient(), false, clock);
        after.setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        after.setDatabase(restarted);
        // Setting the database is enough to take up the journal entry, so the typed text is
        // visible before any row has been read.
        EXPECT_EQ(after.notes().local, QStringLiteral("Notes\nCall Ann")) << "shown before the load";
        after.setShapeSyncManager(sync);
        runTask(after.load());
        EXPECT_EQ(after.notes().local, QString::fromLatin1(each.shown));

        const std::string path = "/api/private/mobile/memories/" + id.toStdString() + "/notes";
        // The notes from every save the backend received for this memory, in the form the table
        // expects.
        const auto sentNotes = [&] {
            std::vector<std::string> texts;
            for (const auto& request : backend.server().requests("PUT", path))
                texts.push_back(nlohmann::json::parse(request.body).at("notes").get<std::string>());
            return texts;
        };
        // Waits for both conditions, as a merge can still be due when no save is running. Local
        // text equal to the base means the server's state and the screen agree.
        ASSERT_TRUE(waitUntil([&] { return !after.isSavingNotes() && after.notes().local == after.notes().base; }));
        EXPECT_EQ(sentNotes(), each.sent);
        EXPECT_EQ(after.notes().base, QString::fromLatin1(each.shown));

        // Saved: nothing is left for the next start.
        ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
        // Read anew from the folder, as the next start would do, and not asked of the journal that
        // is still open.
        EXPECT_EQ(test::RestartedJournal(restarted->drafts()->folder()).read(DraftJournal::memoryNotesKey(id)), std::nullopt);
        after.deactivate();
        // Closed before the next entry opens the same folder again.
        restarted->dbQueue()->close();
    }
}

// Two models of the memory take the journal up at once (the screen binds a new one while another
// still lives): the notes typed before the crash go out once.
TEST_F(MemoryDetailViewModelTest, NotesTakenUpAfterACrashAreSentOnce)
{
    const QString id = QStringLiteral("mem-draft-twice");
    TranscriptRecord row = memoryRow();
    row.id = id;
    row.userNotes = QStringLiteral("Notes");
    write(row);
    {
        // The scope ends this journal before the second database opens the folder. The entry holds
        // the typed text first and then the text it was based on.
        DraftJournal before(database->drafts()->folder());
        before.write(DraftJournal::memoryNotesKey(id), {QStringLiteral("Notes\nCall Ann"), QStringLiteral("Notes")});
    }
    test::TestBackend backend;
    const auto restarted = std::make_shared<AppDatabase>(folderOf("a"));
    std::vector<std::unique_ptr<MemoryDetailViewModel>> models;
    for (int each = 0; each < 2; ++each) {
        auto& model = *models.emplace_back(std::make_unique<MemoryDetailViewModel>(id, backend.sharedClient(), false, clock));
        model.setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        // Both models are given the same database and thus the same journal, so both find the
        // entry here.
        model.setDatabase(restarted);
        model.setShapeSyncManager(sync);
    }
    for (const auto& model : models)
        runTask(model->load());
    const std::string path = "/api/private/mobile/memories/" + id.toStdString() + "/notes";
    // The request shows that a save went out, but it may not have been answered yet, so the save's
    // end is awaited as well.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("PUT", path).empty() && !models[0]->isSavingNotes(); }));
    ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
    for (const auto& model : models)
        EXPECT_FALSE(model->isSavingNotes());
    // One request for two models: the one that does not send must neither repeat the save nor
    // remain in a saving state.
    ASSERT_EQ(backend.server().requests("PUT", path).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(backend.server().requests("PUT", path)[0].body).at("notes"), "Notes\nCall Ann");
    EXPECT_EQ(test::RestartedJournal(restarted->drafts()->folder()).read(DraftJournal::memoryNotesKey(id)), std::nullopt);
    for (const auto& model : models)
        model->deactivate();
    restarted->dbQueue()->close();
}

} // namespace
// The start's recovery holds the notes kept by a crash when the memory opens: the model takes
// them up at once, typing on builds on them and is journaled, and its save waits until the start
// lets go; it then sends only what the start did not.
TEST_F(MemoryDetailViewModelTest, NotesTheStartHoldsAreTakenUpAndSavedOnceItLetsGo)
{
    struct Case {
        const char* name;
        bool typesMore;
        // What the start sent before it let go, settling the entry; none when it could not.
        const char* startSent;
        // What this model sends after.
        std::vector<std::string> sent;
    };
    // Without the start's help the model sends its current text once, whether typed on or not. If
    // the start has sent the kept text, an unchanged model has nothing to add, and one that was
    // typed on sends the longer text.
    const std::vector<Case> cases{
        {"the start could not send", false, nullptr, {"Notes\nCall Ann"}},
        {"the start could not send, typed on", true, nullptr, {"Notes\nCall Ann, and Sam"}},
        {"the start sent it", false, "Notes\nCall Ann", {}},
        {"the start sent it, typed on", true, "Notes\nCall Ann", {"Notes\nCall Ann, and Sam"}},
    };
    int run = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A memory of its own for each entry, so claims and requests of one do not reach the next.
        const QString id = QStringLiteral("mem-draft-held-%1").arg(++run);
        const QString key = DraftJournal::memoryNotesKey(id);
        TranscriptRecord row = memoryRow();
        row.id = id;
        row.userNotes = QStringLiteral("Notes");
        write(row);
        {
            DraftJournal before(database->drafts()->folder());
            before.write(key, {QStringLiteral("Notes\nCall Ann"), QStringLiteral("Notes")});
        }
        test::TestBackend backend;
        const auto restarted = std::make_shared<AppDatabase>(folderOf("a"));
        // The test plays the start here and holds the claim. Only one holder may send an entry,
        // and the claim has to be taken before the model sees the journal.
        ASSERT_TRUE(restarted->drafts()->claim(key)) << "the start's recovery";
        MemoryDetailViewModel model(id, backend.sharedClient(), false, clock);
        model.setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        model.setDatabase(restarted);
        model.setShapeSyncManager(sync);
        runTask(model.load());
        EXPECT_EQ(model.notes().local, QStringLiteral("Notes\nCall Ann")) << "taken up at once";
        if (each.typesMore) {
            // Changes the local text in a copy and leaves the base as it is, so the model still
            // knows what the typing was built on.
            EditedText typed = model.notes();
            typed.local = QStringLiteral("Notes\nCall Ann, and Sam");
            model.setNotes(std::move(typed));
            // The journal must have written the longer text before it is read from the folder. The
            // claim held by the start does not keep the model from journaling.
            ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
            EXPECT_EQ(test::RestartedJournal(restarted->drafts()->folder()).read(key)->text, QStringLiteral("Notes\nCall Ann, and Sam"))
                << "a kill now keeps it";
            // The save returns although the claim is held, without having sent anything; the check
            // below relies on that.
            runTask(model.saveNotes());
        }
        const std::string path = "/api/private/mobile/memories/" + id.toStdString() + "/notes";
        EXPECT_TRUE(backend.server().requests("PUT", path).empty()) << "the start holds the notes";

        // Settling tells the journal which text reached the server. Without it the entry stays as
        // it was, and sending is left to the model.
        if (each.startSent)
            restarted->drafts()->settle(key, QString::fromUtf8(each.startSent));
        // Nothing more is called on the model: the release alone has to set off the save that was
        // held back.
        restarted->drafts()->release(key);
        // Where no request is expected, the count is right from the beginning, so it is the
        // equality of local text and base that makes this wait for the model to learn what the
        // start sent.
        ASSERT_TRUE(waitUntil([&] {
            return backend.server().requests("PUT", path).size() == each.sent.size() && !model.isSavingNotes()
                   && model.notes().local == model.notes().base;
        }));
        std::vector<std::string> sent;
        for (const auto& request : backend.server().requests("PUT", path))
            sent.push_back(nlohmann::json::parse(request.body).at("notes").get<std::string>());
        EXPECT_EQ(sent, each.sent);
        ASSERT_TRUE(waitUntil([&] { return restarted->drafts()->isIdle(); }));
        // Whoever sent the notes, the entry has to be gone, or the next start would take them up
        // once more.
        EXPECT_EQ(test::RestartedJournal(restarted->drafts()->folder()).read(key), std::nullopt);
        model.deactivate();
        restarted->dbQueue()->close();
    }
}

} // namespace keldra
