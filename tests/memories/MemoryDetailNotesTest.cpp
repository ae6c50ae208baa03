// A memory's notes against the stand-in backend: saving what is typed, merging what the server
// sends, creating and naming a text note made here, flushing before leaving or quitting, and
// improving a note.

#include "memories/MemoryDetailViewModel.h"

#include "app/MacTabSession.h"
#include "api/catalog/MemoryEndpoints.h"
#include "app/QuitFlush.h"
#include "core/Detached.h"
#include "memories/MemoryTabState.h"
#include "memories/UnsentTextNoteRecovery.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DraftJournal.h"
#include "support/ManualSleep.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::scriptedReply;
using test::waitUntil;
using Kind = MemoryDetailViewModel::NoteCreation::Kind;

const std::string textNotesPath = "/api/private/mobile/memories/text-notes";

class MemoryDetailNotesTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryDetailViewModel> modelOf(const char* id, bool textNote = false)
    {
        auto model = std::make_shared<MemoryDetailViewModel>(QString::fromLatin1(id), backend.sharedClient(), false, clock);
        model->setKnownTextNote(textNote);
        return model;
    }

    // A text note made here that the backend does not know yet, whose waits the test moves.
    std::shared_ptr<MemoryDetailViewModel> newTextNote(const char* id)
    {
        auto model = modelOf(id, true);
        model->setCreation(MemoryDetailViewModel::NoteCreation::pending());
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) {
            waits.push_back(duration);
            return time.sleeper()(duration);
        });
        return model;
    }

    // The notes texts the backend received for the memory, in order.
    std::vector<std::string> sentNotes(const char* id) const
    {
        std::vector<std::string> texts;
        for (const auto& request : server().requests("PUT", std::string("/api/private/mobile/memories/") + id + "/notes"))
            texts.push_back(nlohmann::json::parse(request.body).at("notes").get<std::string>());
        return texts;
    }

    std::size_t requestCount(const std::string& method, const std::string& path) const
    {
        return server().requests(method, path).size();
    }

    // Starts the save without awaiting it: its request is on its way when this returns.
    static void startSave(const std::shared_ptr<MemoryDetailViewModel>& model)
    {
        detach([model]() -> QCoro::Task<void> {
            auto saving = model->saveNotes();
            co_await std::move(saving);
        }, QStringLiteral("test"));
    }

    devserver::DevServer& server() const { return backend.server(); }

    mutable test::TestBackend backend;
    test::TestClock clock;
    test::ManualSleep time;
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(MemoryDetailNotesTest, EditsMadeDuringASlowSaveAreSentRightAfterIt)
{
    const auto model = modelOf("mem-notes-1");
    for (const char* text : {"D", "Do", "Done"})
        model->setNotesText(QString::fromLatin1(text));
    startSave(model);
    ASSERT_TRUE(model->isSavingNotes());

    // Typed while the first request runs; a second save meanwhile sends nothing of its own.
    model->setNotesText(QStringLiteral("Done today"));
    runTask(model->saveNotes());
    ASSERT_TRUE(waitUntil([&] { return !model->isSavingNotes(); }));

    EXPECT_EQ(sentNotes("mem-notes-1"), (std::vector<std::string>{"Done", "Done today"}));
    EXPECT_EQ(model->notes().base, QStringLiteral("Done today"));
    EXPECT_FALSE(model->notesSaveFailed());

    // Nothing unsent: nothing goes out.
    runTask(model->saveNotes());
    EXPECT_EQ(sentNotes("mem-notes-1").size(), 2U);
}

TEST_F(MemoryDetailNotesTest, AFailedSaveKeepsTheTextForTheNextSave)
{
    const auto model = modelOf("mem-notes-2");
    server().failNext("PUT", "/api/private/mobile/memories/mem-notes-2/notes", scriptedReply(500, R"({"error":"down"})"));
    model->setNotesText(QStringLiteral("Call Ann"));
    runTask(model->saveNotes());
    EXPECT_TRUE(model->notesSaveFailed());
    EXPECT_EQ(model->notes().local, QStringLiteral("Call Ann"));
    EXPECT_EQ(model->notes().base, QString());

    runTask(model->saveNotes());
    EXPECT_FALSE(model->notesSaveFailed());
    EXPECT_EQ(model->notes().base, QStringLiteral("Call Ann"));
    EXPECT_EQ(sentNotes("mem-notes-2"), (std::vector<std::string>{"Call Ann", "Call Ann"}));
}

TEST_F(MemoryDetailNotesTest, ServerTextsMergeIntoEditsAndAConflictKeepsTheLocalText)
{
    const auto model = modelOf("mem-notes-3");
    const QString conflictNotice =
        QStringLiteral("This note was also changed on another device. The text here will replace it.");
    model->mergeServerNotes(QStringLiteral("A\nB\nC"));
    EXPECT_EQ(model->notes().local, QStringLiteral("A\nB\nC"));

    // Edits on other lines merge, and the notice of an earlier conflict goes.
    model->setNotesSyncMessage(conflictNotice);
    model->setNotesText(QStringLiteral("A\nX\nC"));
    model->mergeServerNotes(QStringLiteral("A\nB\nC\nD"));
    EXPECT_EQ(model->notes().local, QStringLiteral("A\nX\nC\nD"));
    EXPECT_EQ(model->notes().base, QStringLiteral("A\nB\nC\nD"));
    EXPECT_FALSE(model->notesSyncMessage());

    // The same line changed on both sides: the local text stays and replaces the server's at the next save.
    model->mergeServerNotes(QStringLiteral("A\nY\nC\nD"));
    EXPECT_EQ(model->notes().local, QStringLiteral("A\nX\nC\nD"));
    EXPECT_EQ(model->notes().base, QStringLiteral("A\nY\nC\nD"));
    EXPECT_EQ(model->notesSyncMessage(), conflictNotice);
    runTask(model->saveNotes());
    EXPECT_EQ(sentNotes("mem-notes-3"), (std::vector<std::string>{"A\nX\nC\nD"}));

    // A base of the last minute coming back is our own save's echo; after a minute it is news.
    const QString saved = model->notes().base;
    model->setNotesText(QStringLiteral("later"));
    runTask(model->saveNotes());
    model->mergeServerNotes(saved);
    EXPECT_EQ(model->notes().base, QStringLiteral("later"));
    clock.advance(std::chrono::seconds(60));
    model->mergeServerNotes(saved);
    EXPECT_EQ(model->notes().local, saved);

    // A text the server already holds is not sent back as an edit.
    model->editNotes(QStringLiteral("Improved"));
    model->setNotesText(QStringLiteral("Improved"));
    const std::size_t sent = sentNotes("mem-notes-3").size();
    runTask(model->saveNotes());
    EXPECT_EQ(sentNotes("mem-notes-3").size(), sent);
}

TEST_F(MemoryDetailNotesTest, ANewTextNoteIsCreatedByGrowingRetriesThenSavedAndNamed)
{
    const auto model = newTextNote("note-new-1");
    int refreshes = 0;
    model->setLateCreationRefresh([&refreshes]() -> QCoro::Task<void> {
        ++refreshes;
        co_return;
    });
    server().failNext("POST", textNotesPath, scriptedReply(503, R"({"error":"busy"})"), 5);

    model->setNotesText(QStringLiteral("Milk and bread"));
    runTask(model->saveNotes());
    EXPECT_EQ(model->creation(), MemoryDetailViewModel::NoteCreation::failed(QStringLiteral(
        "Couldn't create this note yet. What you type is kept here and saved as soon as it can be.")));
    EXPECT_TRUE(sentNotes("note-new-1").empty());
    EXPECT_FALSE(model->isSavingNotes());

    // Each failed retry schedules the next, a little later; the sixth attempt gets through.
    for (std::size_t failed = 1; failed <= 5; ++failed) {
        ASSERT_TRUE(waitUntil([&] { return waits.size() == failed && model->creationRetryTask(); }));
        time.advance(waits.back());
    }
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }));
    using std::chrono::seconds;
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{seconds(5), seconds(15), seconds(30), seconds(60), seconds(60)}));
    EXPECT_EQ(model->creation().kind, Kind::created);
    EXPECT_FALSE(model->creationRetryTask());
    EXPECT_EQ(model->creationRetryAttempt(), 0);
    EXPECT_EQ(requestCount("POST", textNotesPath), 6U);
    EXPECT_EQ(sentNotes("note-new-1"), (std::vector<std::string>{"Milk and bread"}));

    // The untitled note gets a title from the backend when it is flushed.
    EXPECT_EQ(runTask(model->flushNotes()), QStringLiteral("Ideas and follow-ups"));
    EXPECT_EQ(model->givenTitle(), QStringLiteral("Ideas and follow-ups"));
    EXPECT_EQ(requestCount("POST", textNotesPath), 6U);
}

// A text note the backend never got to create when the program died is made at the next start
// with the notes typed in it, and titled; one left before anything was typed is not made at all.
TEST_F(MemoryDetailNotesTest, ANoteWhoseCreationACrashCutOffIsMadeWithItsNotesAtTheNextStart)
{
    QDir(DatabaseLocation::databasesRoot()).removeRecursively();
    const auto database = std::make_shared<AppDatabase>(QStringLiteral("api.example.com/notes-recovery"));
    server().failNext("POST", textNotesPath, scriptedReply(503, R"({"error":"busy"})"), 2);
    {
        const auto typed = newTextNote("note-crash-1");
        typed->setDatabase(database);
        typed->setNotesText(QStringLiteral("Call the movers\nAsk about Friday"));
        runTask(typed->saveNotes());
        ASSERT_EQ(typed->creation().kind, Kind::failed);
        const auto empty = newTextNote("note-crash-2");
        empty->setDatabase(database);
        runTask(empty->ensureNoteCreated());
        ASSERT_EQ(empty->creation().kind, Kind::failed);
        ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
    }
    const QString folder = database->drafts()->folder();
    const auto notes = NoteSyncing::through(backend.sharedClient());

    // The backend is still down at the first start: everything stays for the next one.
    server().failNext("POST", textNotesPath, scriptedReply(503, R"({"error":"busy"})"));
    runTask(UnsentTextNoteRecovery::recover(std::make_shared<DraftJournal>(folder), notes));
    EXPECT_TRUE(sentNotes("note-crash-1").empty());
    EXPECT_TRUE(test::RestartedJournal(folder).read(DraftJournal::textNoteCreationKey(QStringLiteral("note-crash-1"))));

    const auto restarted = std::make_shared<DraftJournal>(folder);
    runTask(UnsentTextNoteRecovery::recover(restarted, notes));
    EXPECT_EQ(sentNotes("note-crash-1"), (std::vector<std::string>{"Call the movers\nAsk about Friday"}));
    EXPECT_EQ(requestCount("POST", "/api/private/mobile/memories/note-crash-1/name"), 1U);
    EXPECT_EQ(requestCount("POST", textNotesPath), 4U) << "two refused before the crash, one at each start";
    ASSERT_TRUE(waitUntil([&] { return restarted->isIdle(); }));
    EXPECT_TRUE(test::RestartedJournal(folder).keys(QString()).isEmpty());
}

// Notes typed in a memory and cut off by a crash go out at the next start, laid over what the
// backend holds meanwhile; a conflict and an unreachable backend leave them for the screen.
TEST_F(MemoryDetailNotesTest, NotesACrashCutOffAreSentAtTheNextStartOverTheBackendsOwn)
{
    struct Case {
        const char* memory;
        const char* base;
        const char* typed;
        const char* server;
        std::vector<std::string> sent;
        bool kept;
    };
    const Case cases[] = {
        {"mem-seed-0004", "", "Call Ann", "", {"", "Call Ann"}, false},
        {"mem-seed-0001", "Agenda\nBudget\nDates", "Agenda today\nBudget\nDates", "Agenda\nBudget\nDates moved",
         {"Agenda\nBudget\nDates moved", "Agenda today\nBudget\nDates moved"}, false},
        {"mem-seed-0002", "Draft", "Mine", "Theirs", {"Theirs"}, true},
        {"mem-seed-0003", "", "Same", "Same", {"Same"}, false},
    };
    QTemporaryDir folder;
    const auto journal = std::make_shared<DraftJournal>(folder.path());
    const MemoryEndpoints endpoints(backend.client());
    // Each memory's notes as the backend holds them (the first PUT of each), then the typed entry.
    for (const Case& c : cases) {
        runTask(endpoints.setMemoryNotes(QString::fromLatin1(c.memory), QString::fromLatin1(c.server)));
        journal->write(DraftJournal::memoryNotesKey(QString::fromLatin1(c.memory)),
                       {QString::fromLatin1(c.typed), QString::fromLatin1(c.base)});
    }
    // The backend is down for the first memory at the first start: it waits for the next.
    server().failNext("GET", "/api/private/mobile/memories/mem-seed-0004", scriptedReply(503, R"({"error":"busy"})"));
    const auto notes = NoteSyncing::through(backend.sharedClient());
    runTask(UnsentTextNoteRecovery::recover(journal, notes));
    EXPECT_EQ(sentNotes("mem-seed-0004").size(), 1U);
    runTask(UnsentTextNoteRecovery::recover(journal, notes));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        EXPECT_EQ(sentNotes(c.memory), c.sent);
        EXPECT_EQ(journal->read(DraftJournal::memoryNotesKey(QString::fromLatin1(c.memory))).has_value(), c.kept);
        EXPECT_FALSE(journal->isClaimed(DraftJournal::memoryNotesKey(QString::fromLatin1(c.memory))));
    }
}

TEST_F(MemoryDetailNotesTest, CallersDuringACreationShareOneAttempt)
{
    const auto model = newTextNote("note-new-2");
    model->setNotesText(QStringLiteral("Plan"));
    startSave(model);
    // The Retry of a note whose creation has not failed does nothing; a join waits for the running attempt.
    runTask(model->retryNoteCreation());
    EXPECT_TRUE(runTask(model->ensureNoteCreated()));
    ASSERT_TRUE(waitUntil([&] { return !model->isSavingNotes(); }));
    EXPECT_EQ(requestCount("POST", textNotesPath), 1U);
    EXPECT_EQ(sentNotes("note-new-2"), (std::vector<std::string>{"Plan"}));

    // A created note makes no more creation requests.
    EXPECT_TRUE(runTask(model->ensureNoteCreated()));
    EXPECT_EQ(requestCount("POST", textNotesPath), 1U);
}

TEST_F(MemoryDetailNotesTest, OnlyAnUntitledNoteWithTextIsNamed)
{
    struct Case {
        const char* title;
        const char* text;
        bool named;
    };
    for (const Case& c : {Case{"Untitled note", "one", true}, Case{"  untitled NOTE ", "one", true},
                          Case{"", "one", true}, Case{" \n", "one", true}, Case{"Untitled note", " \n", false},
                          Case{"Shopping", "one", false}}) {
        EXPECT_EQ(MemoryDetailViewModel::shouldNameNote(QString::fromLatin1(c.title), QString::fromLatin1(c.text)), c.named)
            << c.title << " / " << c.text;
    }
}

TEST_F(MemoryDetailNotesTest, FlushingSendsWhatIsUnsentEvenDuringARunningSave)
{
    // A recording's notes go out too; only a text note is then named.
    const auto recording = modelOf("mem-notes-4");
    recording->setNotesText(QStringLiteral("First"));
    startSave(recording);
    recording->setNotesText(QStringLiteral("First and last"));
    EXPECT_EQ(runTask(recording->flushNotes()), std::nullopt);
    EXPECT_EQ(recording->notes().base, QStringLiteral("First and last"));
    EXPECT_EQ(sentNotes("mem-notes-4").back(), "First and last");
    // Typed a moment before leaving, with no save scheduled yet.
    recording->setNotesText(QStringLiteral("Typed before leaving"));
    EXPECT_EQ(runTask(recording->flushNotes()), std::nullopt);
    EXPECT_EQ(sentNotes("mem-notes-4").back(), "Typed before leaving");
    EXPECT_EQ(requestCount("POST", "/api/private/mobile/memories/mem-notes-4/name"), 0U);

    // A titled text note is flushed without being named.
    const auto titled = modelOf("mem-notes-5", true);
    titled->setShell({QStringLiteral("Groceries"), std::nullopt, std::nullopt});
    titled->setNotesText(QStringLiteral("Eggs"));
    EXPECT_EQ(runTask(titled->flushNotes()), std::nullopt);
    EXPECT_EQ(sentNotes("mem-notes-5"), (std::vector<std::string>{"Eggs"}));
    EXPECT_EQ(requestCount("POST", "/api/private/mobile/memories/mem-notes-5/name"), 0U);
}

TEST_F(MemoryDetailNotesTest, QuittingSendsNotesTheScreenNeverFlushed)
{
    const auto typed = modelOf("mem-notes-6");
    const auto untouched = modelOf("mem-notes-7");
    typed->setNotesText(QStringLiteral("Typed just before quitting"));
    untouched->mergeServerNotes(QStringLiteral("Already saved"));

    EXPECT_TRUE(QuitFlush::shared().runAll(std::chrono::seconds(20)));
    EXPECT_EQ(sentNotes("mem-notes-6"), (std::vector<std::string>{"Typed just before quitting"}));
    EXPECT_TRUE(sentNotes("mem-notes-7").empty());

    // A backend that does not answer does not hold the program open.
    devserver::Fault stalled;
    stalled.delay = std::chrono::seconds(30);
    server().failNext("PUT", "/api/private/mobile/memories/mem-notes-6/notes", stalled);
    typed->setNotesText(QStringLiteral("Typed as the network went away"));
    EXPECT_FALSE(QuitFlush::shared().runAll(std::chrono::milliseconds(300)));
}

TEST_F(MemoryDetailNotesTest, ClosingOrRetargetingATabSendsNotesItsModelStillHeld)
{
    struct Case {
        const char* id;
        bool close;
    };
    for (const Case& c : {Case{"mem-notes-9", true}, Case{"mem-notes-10", false}}) {
        auto session = std::make_unique<MacTabSession>("tab", MacSection::memories, QString::fromLatin1(c.id), true);
        std::weak_ptr<MemoryDetailViewModel> held;
        {
            auto model = modelOf(c.id);
            model->setNotesText(QStringLiteral("Typed as the tab went"));
            held = model;
            session->state<MemoryTabState>().setViewModel(std::move(model));
        }
        if (c.close) {
            EXPECT_EQ(session->closeAndFlush().size(), 1U);
            session.reset();
        } else {
            session->retarget(MacSection::memories, QStringLiteral("mem-other"));
        }
        ASSERT_TRUE(waitUntil([&] { return held.expired(); })) << c.id;
        EXPECT_EQ(sentNotes(c.id), (std::vector<std::string>{"Typed as the tab went"})) << c.id;
    }
}

TEST_F(MemoryDetailNotesTest, ImprovingSavesTheLatestTextFirstAndExplainsRefusals)
{
    const auto model = modelOf("note-improve-1", true);
    model->setCreation(MemoryDetailViewModel::NoteCreation::pending());
    model->setNotesText(QStringLiteral("met ann, next steps agreed"));
    const auto improved = runTask(model->improveNotes(QStringLiteral("met ann, next steps agreed")));
    ASSERT_TRUE(improved);
    EXPECT_TRUE(improved->startsWith(QStringLiteral("Key points")));
    EXPECT_EQ(sentNotes("note-improve-1"), (std::vector<std::string>{"met ann, next steps agreed"}));
    EXPECT_FALSE(model->isImprovingNotes());
    EXPECT_FALSE(model->improveNotesMessage());
    // The caller applies the result; the model's notes stay as they were.
    EXPECT_EQ(model->notes().local, QStringLiteral("met ann, next steps agreed"));

    const std::string improvePath = "/api/private/mobile/memories/note-improve-1/improve-notes";
    // A text that is not the saved note is not sent.
    EXPECT_FALSE(runTask(model->improveNotes(QStringLiteral("something else"))));
    EXPECT_EQ(model->improveNotesMessage(),
              QStringLiteral("Couldn't save this note, so it wasn't improved. Check your connection and try again."));
    EXPECT_EQ(requestCount("POST", improvePath), 1U);

    // The backend's refusal is worded; a failed request leaves the note unchanged.
    const QString longNote(20001, QLatin1Char('a'));
    model->setNotesText(longNote);
    EXPECT_FALSE(runTask(model->improveNotes(longNote)));
    EXPECT_EQ(model->improveNotesMessage(), QStringLiteral("This note is too long to improve in one go."));
    server().failNext("POST", improvePath, scriptedReply(500, R"({"error":"down"})"));
    EXPECT_FALSE(runTask(model->improveNotes(longNote)));
    EXPECT_EQ(model->improveNotesMessage(), QStringLiteral("Couldn't improve this note. It is unchanged."));
    server().failNext("POST", improvePath, scriptedReply(200, R"({"improved":true,"text":""})"));
    EXPECT_FALSE(runTask(model->improveNotes(longNote)));
    EXPECT_EQ(model->improveNotesMessage(), QStringLiteral("Couldn't improve this note. It is unchanged."));

    // A recording is not improved, and nothing about it changes.
    const auto recording = modelOf("mem-notes-8");
    recording->setImproveNotesMessage(QStringLiteral("earlier"));
    EXPECT_FALSE(runTask(recording->improveNotes(QStringLiteral("x"))));
    EXPECT_EQ(recording->improveNotesMessage(), QStringLiteral("earlier"));
    EXPECT_EQ(requestCount("POST", "/api/private/mobile/memories/mem-notes-8/improve-notes"), 0U);
}

TEST_F(MemoryDetailNotesTest, EachOutcomeCodeHasItsSentence)
{
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {QStringLiteral("empty"), QStringLiteral("Write something first, then improve it.")},
        {QStringLiteral("too_long"), QStringLiteral("This note is too long to improve in one go.")},
        {QStringLiteral("unchanged"), QStringLiteral("Nothing to improve: it already reads cleanly.")},
        {QStringLiteral("changed"), QStringLiteral("This note changed somewhere else, so it wasn't improved. Try again.")},
        {QStringLiteral("not_saved"),
         QStringLiteral("Couldn't save this note, so it wasn't improved. Check your connection and try again.")},
        {QStringLiteral("EMPTY"), QStringLiteral("Couldn't improve this note. It is unchanged.")},
        {QStringLiteral("rate_limited"), QStringLiteral("Couldn't improve this note. It is unchanged.")},
        {std::nullopt, QStringLiteral("Couldn't improve this note. It is unchanged.")},
    };
    for (const auto& [code, sentence] : cases)
        EXPECT_EQ(MemoryDetailViewModel::improveOutcomeMessage(code), sentence) << code.value_or(QStringLiteral("none")).toStdString();
}

} // namespace
} // namespace keldra
