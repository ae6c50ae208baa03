/*
 * Exercises a tab session's lifecycle, retargeting, kept chats, kept thread models and closing,
 * along with the task flow router and the compose attachments. Saves run through a gated coroutine
 * that logs each attempt and then suspends until the test opens it, so a test decides whether an
 * attempt is still running when the session moves on or is released. The retarget fixture opens
 * that gate up front and fills the session with values that differ from the reset ones, so a reset
 * shows up as a change. Edits are staged with a pause of one hour, so a save seen here was forced
 * by a session call and not by the timer.
 */
#include "app/MacTabSession.h"
#include "tasks/TaskFlowRouter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <coroutine>
#include <utility>
#include <vector>

namespace keldra {
namespace {

using Lifecycle = MacTabSession::Lifecycle;
using FileAttachment = MacComposeAttachmentsViewModel::FileAttachment;
using NoteReference = MacComposeAttachmentsViewModel::NoteReference;
using Call = std::pair<QString, QString>;
using Calls = std::vector<Call>;

// A save that holds every attempt until the test opens it, and records what it was given.
class GatedSave {
public:
    Calls calls;

    // The returned operation captures this object by pointer, so the GatedSave has to outlive
    // whatever the operation is handed to. QCoro tasks start eagerly: the body runs inside the
    // call up to its first suspension.
    MacWriterAutosaveController::SaveOperation operation()
    {
        return [this](QString assetId, QString content) -> QCoro::Task<bool> {
            // Logged before the gate is looked at, so an attempt counts as started even while it
            // is held and has no result yet.
            calls.emplace_back(assetId, content);
            // With the gate open there is no suspension at all and the save completes within the
            // call that started it.
            if (!open_) {
                Held held{this};
                co_await held;
            }
            co_return true;
        };
    }

    void open()
    {
        // Set before any handle is resumed: a resumed save may start the next one straight away,
        // and that one must pass through rather than be parked with nobody left to resume it.
        open_ = true;
        // The list is moved out first because a resumed coroutine can reach operation() again, and
        // a push into the vector being walked would invalidate the loop. It also ensures that a
        // handle is resumed once only.
        auto held = std::exchange(held_, {});
        for (auto handle : held)
            handle.resume();
        // Work that follows a resumed save may be posted to the event loop and post more in turn,
        // so several rounds are run. The fixed count keeps the wait bounded.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

private:
    // Awaiter that suspends unconditionally and parks the handle in the gate. The choice between
    // waiting and passing is made before it is built, so await_ready has nothing to check.
    struct Held {
        GatedSave* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate->held_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool open_ = false;
    std::vector<std::coroutine_handle<>> held_;
};

// Counts the requests to give up focus, which shows whether a change in the session reached the
// editor set as a router's target.
class FocusedEditor : public MacEditorCommandTarget {
public:
    void resignFocus() override { ++resigned; }
    int resigned = 0;
};

// A new router's path is already empty, so setting an empty path is no change and stays silent,
// while reset() notifies regardless. The retarget test below counts on this: its router never
// leaves the root, yet it expects one pathChanged.
TEST(TaskFlowRouterTest, ResetNotifiesEvenAtTheRootAndAnEqualPathDoesNot)
{
    TaskFlowRouter router;
    int changes = 0;
    QObject::connect(&router, &TaskFlowRouter::pathChanged, [&] { ++changes; });
    router.setPath({});
    EXPECT_EQ(changes, 0);
    router.reset();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(router.path().isEmpty());
}

TEST(MacComposeAttachmentsTest, RemovingByIdIsOneChangeAndAnUnknownIdNone)
{
    MacComposeAttachmentsViewModel attachments;
    // The id f1 is there twice on purpose. Removing it takes both entries in one go, three files
    // down to one, with a single filesChanged. The counters are connected after the lists are
    // filled, so they see the removals alone.
    attachments.setFiles({{"f1", "a.pdf"}, {"f2", "b.pdf"}, {"f1", "a copy.pdf"}});
    attachments.setNotes({{"n1", "Plan", "note"}});
    int fileChanges = 0;
    int noteChanges = 0;
    QObject::connect(&attachments, &MacComposeAttachmentsViewModel::filesChanged, [&] { ++fileChanges; });
    QObject::connect(&attachments, &MacComposeAttachmentsViewModel::notesChanged, [&] { ++noteChanges; });

    attachments.removeFile("f1");
    attachments.removeFile("missing");
    attachments.removeNote("missing");
    EXPECT_EQ(fileChanges, 1);
    EXPECT_EQ(noteChanges, 0);
    ASSERT_EQ(attachments.files().size(), 1);
    EXPECT_EQ(attachments.files().front().id, "f2");

    attachments.removeNote("n1");
    EXPECT_TRUE(attachments.notes().empty());
    EXPECT_EQ(noteChanges, 1);
}

TEST(MacTabSessionTest, LifecycleAndEditorRoutersFollowActivation)
{
    // The last argument is whether the tab starts active. With false, both editor routers start
    // inactive too, and a target can still be set before the first activation.
    MacTabSession session("tab", MacSection::home, std::nullopt, false);
    EXPECT_EQ(session.lifecycle(), Lifecycle::inactive);
    EXPECT_FALSE(session.documentEditorCommands().isActive());
    FocusedEditor editor;
    session.memoryEditorCommands().setTarget(&editor);

    session.deactivate();
    EXPECT_EQ(editor.resigned, 0) << "an inactive session does nothing";
    session.activate();
    EXPECT_EQ(session.lifecycle(), Lifecycle::active);
    EXPECT_TRUE(session.documentEditorCommands().isActive());
    EXPECT_TRUE(session.memoryEditorCommands().isActive());
    session.deactivate();
    EXPECT_FALSE(session.memoryEditorCommands().isActive());
    EXPECT_EQ(editor.resigned, 1);

    // Disposal is final: the activate, retarget and close that follow must all leave the session
    // as it is, so the section stays home and the generation stays 0.
    session.dispose();
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
    session.activate();
    session.retarget(MacSection::tasks, QString("task-2"));
    session.closeAndFlush();
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
    EXPECT_FALSE(session.documentEditorCommands().isActive());
    EXPECT_EQ(session.section(), MacSection::home);
    EXPECT_EQ(session.generation(), 0);
}

// A session showing a document with state in every part, and a save that records what it stores.
class RetargetTest : public ::testing::Test {
protected:
    RetargetTest()
    {
        session.documentAutosave().configure(save.operation());
        // Opened before any edit is staged, so a save forced by retarget() is complete, and in the
        // log, by the time the call returns.
        save.open();
        session.setChatComposeDraft("chat draft");
        session.setChatVisibleSectionsCount(160);
        session.setChatDidSendInitialMessage(true);
        // False here because a fresh item counts as loading; a retarget has to turn it back to
        // true.
        session.setDocumentIsLoading(false);
        session.setDocumentIsEditing(true);
        session.setDocumentText(EditedText{"base", "edited", {}});
        session.setDocumentChatVisibleSectionsCount(240);
        session.setMemoryViewModel(std::make_shared<MemoryDetailViewModel>());
        session.setMemorySelectedTab(MacMemoryTab::notes);
        session.setMemoryAskAIContentHeight(90);
        // From here to the end of the constructor the values are choices of the tab rather than
        // state of the item shown, and a retarget must carry them over.
        session.setHomeThreadScope(MacThreadScope::resolved);
        session.setWorkScope(WorkScope::quiet);
        session.setMemoryCategory(MemoryCategory::ofType(MemoryType::standup));
        session.setPlanOpenSteps({{"task-1", {"step-1"}}});
        session.setDocumentChatWidth(420);
    }

    // Replaces the draft and both lists whole, so a second call leaves nothing of the first or of
    // a restored chat.
    void attach(QString draft, std::vector<FileAttachment> files, std::vector<NoteReference> notes)
    {
        session.setDocumentChatComposeDraft(std::move(draft));
        session.documentChatAttachmentsViewModel().setFiles(std::move(files));
        session.documentChatAttachmentsViewModel().setNotes(std::move(notes));
    }

    // Declared before the session so that it is destroyed after it, since the session's autosave
    // holds an operation pointing into it.
    GatedSave save;
    MacTabSession session{"tab", MacSection::write, QString("doc-1"), true};
};

// Same section and same id means no new generation, no reset and no save, even with an edit still
// staged.
TEST_F(RetargetTest, ATargetAlreadyShownChangesNothing)
{
    session.documentAutosave().stage("doc-1", "typed", std::chrono::hours(1));
    session.retarget(MacSection::write, QString("doc-1"));
    EXPECT_EQ(session.generation(), 0);
    EXPECT_EQ(session.chatComposeDraft(), "chat draft");
    EXPECT_EQ(session.documentText().local, "edited");
    EXPECT_TRUE(save.calls.empty()) << "nothing saved";
}

TEST_F(RetargetTest, AnotherTargetSavesResetsTheItemAndKeepsTheTabsChoices)
{
    session.documentAutosave().stage("doc-1", "typed", std::chrono::hours(1));
    int generations = 0;
    QObject::connect(&session, &MacTabSession::generationChanged, [&] { ++generations; });
    int flowResets = 0;
    // The router is at its root already, so this counts the reset itself and not a path that
    // really changed.
    QObject::connect(&session.taskFlowRouter(), &TaskFlowRouter::pathChanged, [&] { ++flowResets; });

    session.retarget(MacSection::tasks, QString("task-1"));

    // The stored text is the staged "typed", not the "edited" held in documentText: the flush
    // takes what autosave was given.
    EXPECT_EQ(save.calls, (Calls{{"doc-1", "typed"}})) << "saved without waiting for the pause";
    EXPECT_EQ(session.generation(), 1);
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(session.section(), MacSection::tasks);
    EXPECT_EQ(session.itemId(), "task-1");
    EXPECT_TRUE(session.chatComposeDraft().isEmpty());
    // The fixture had 160 here, 240 for the document chat and 90 for the ask height; they return
    // to 80, 80 and 44.
    EXPECT_EQ(session.chatVisibleSectionsCount(), 80);
    EXPECT_FALSE(session.chatDidSendInitialMessage());
    EXPECT_TRUE(session.documentIsLoading());
    EXPECT_FALSE(session.documentIsEditing());
    EXPECT_EQ(session.documentText(), EditedText{});
    EXPECT_EQ(session.documentChatVisibleSectionsCount(), 80);
    EXPECT_FALSE(session.memoryViewModel());
    EXPECT_EQ(session.memorySelectedTab(), MacMemoryTab::summary);
    EXPECT_EQ(session.memoryAskAIContentHeight(), 44);
    EXPECT_EQ(flowResets, 1) << "the task flow is back at its root";

    EXPECT_EQ(session.homeThreadScope(), MacThreadScope::resolved);
    EXPECT_EQ(session.workScope(), WorkScope::quiet);
    EXPECT_EQ(session.memoryCategory(), MemoryCategory::ofType(MemoryType::standup));
    EXPECT_EQ(session.planOpenSteps().size(), 1u);
    EXPECT_EQ(session.documentChatWidth(), 420);
    EXPECT_TRUE(session.documentEditorCommands().isActive()) << "an active tab keeps taking commands";
}

TEST_F(RetargetTest, ARetargetOfAHiddenTabLeavesItsEditorsInactive)
{
    FocusedEditor editor;
    session.documentEditorCommands().setTarget(&editor);
    session.deactivate();
    session.retarget(MacSection::read, QString("thread-1"));
    EXPECT_FALSE(session.documentEditorCommands().isActive());
    EXPECT_FALSE(session.memoryEditorCommands().isActive());
    // Deactivating accounts for one resignation, so more than one means that the retarget asked
    // the editor again although the tab was hidden.
    EXPECT_GT(editor.resigned, 1) << "the editor gives up focus again";
}

TEST_F(RetargetTest, ADocumentChatsInputWaitsForItsDocument)
{
    const FileAttachment ready{.id = "f1", .filename = "notes.pdf"};
    // A file still processing is left out when the chat is put aside, so of the two files attached
    // only f1 is kept.
    const FileAttachment uploading{.id = "f2", .filename = "big.mov", .isProcessing = true, .progress = 0.4};
    const NoteReference note{"n1", "Plan", "note"};
    attach("ask about this", {ready, uploading}, {note});

    session.retarget(MacSection::write, QString("doc-2"));
    ASSERT_EQ(session.keptChats().count("doc-1"), 1u);
    EXPECT_EQ(session.keptChats().at("doc-1"), (MacTabSession::KeptChat{"ask about this", {ready}, {note}}));
    EXPECT_TRUE(session.documentChatComposeDraft().isEmpty()) << "another document gets none of it";
    EXPECT_TRUE(session.documentChatAttachmentsViewModel().files().empty());

    // Coming back moves the kept chat into the session and takes its entry out of the map, so the
    // same input cannot be restored a second time.
    session.retarget(MacSection::write, QString("doc-1"));
    EXPECT_EQ(session.documentChatComposeDraft(), "ask about this");
    EXPECT_EQ(session.documentChatAttachmentsViewModel().files(), std::vector<FileAttachment>{ready});
    EXPECT_EQ(session.documentChatAttachmentsViewModel().notes(), std::vector<NoteReference>{note});
    EXPECT_EQ(session.keptChats().count("doc-1"), 0u) << "restored once";

    // Leaving with nothing worth keeping, or only a file still uploading, keeps nothing.
    for (const auto& files : {std::vector<FileAttachment>{}, std::vector<FileAttachment>{uploading}}) {
        // On the first pass doc-1 is already shown and this does nothing; on the second the
        // session comes back from home. Either way attach() then sets the exact input to leave
        // with.
        session.retarget(MacSection::write, QString("doc-1"));
        attach("", files, {});
        session.retarget(MacSection::home, std::nullopt);
        EXPECT_EQ(session.keptChats().count("doc-1"), 0u);
    }
}

TEST(MacTabSessionThreadsTest, KeptThreadModelsAreCappedAndReleasedOutsideTheThreadSection)
{
    MacTabSession session("tab", MacSection::read, QString("t0"), true);
    // Holding its own references lets the test look at models that the session has already let go.
    std::vector<std::shared_ptr<ThreadDetailViewModel>> models;
    // Thirteen models, t0 to t12, against a cap of twelve: the last one pushes out t0, the oldest.
    for (int i = 0; i < 13; ++i) {
        models.push_back(std::make_shared<ThreadDetailViewModel>(QString("t%1").arg(i)));
        // Gives the model a running timeline build, so that cancelling it can be seen as the build
        // being gone.
        models.back()->setTimelineBuild(std::make_shared<std::stop_source>());
        session.keepThreadViewModel(models.back());
    }
    EXPECT_EQ(session.threadViewModels().size(), 12);
    EXPECT_EQ(session.threadViewModel("t0"), nullptr);
    EXPECT_EQ(models[0]->loadGeneration(), 1) << "the evicted model's loads are stale";
    EXPECT_FALSE(models[0]->hasTimelineBuild());

    // A second object for a thread already kept takes the place of the first and moves to the
    // back, so the count stays at 12 and nothing is evicted.
    const auto again = std::make_shared<ThreadDetailViewModel>("t5");
    session.keepThreadViewModel(again);
    EXPECT_EQ(session.threadViewModels().size(), 12);
    EXPECT_EQ(session.threadViewModel("t5"), again);
    EXPECT_EQ(session.threadViewModels().back(), again);
    EXPECT_EQ(models[5]->loadGeneration(), 0) << "a replaced duplicate is not cancelled";

    session.retarget(MacSection::read, QString("t1"));
    EXPECT_EQ(session.threadViewModels().size(), 12) << "moving between threads keeps them";
    // Leaving the thread section empties the list and cancels what was in it: t12 goes from load
    // generation 0 to 1 and loses its build.
    session.retarget(MacSection::tasks, std::nullopt);
    EXPECT_TRUE(session.threadViewModels().isEmpty());
    EXPECT_EQ(models[12]->loadGeneration(), 1);
    EXPECT_FALSE(models[12]->hasTimelineBuild());
}

TEST(MacTabSessionStopTest, LeavingAnItemStopsItsMemoryWorkAndAudio)
{
    MacTabSession session("tab", MacSection::memories, QString("m1"), true);
    const auto memory = std::make_shared<MemoryDetailViewModel>();
    session.setMemoryViewModel(memory);
    session.memoryAudioPlayer().setIsPlaying(true);
    session.memoryAudioPlayer().seek(12);

    // Hiding the tab makes the memory's running loads stale, but playback goes on; it takes
    // another item to stop the player and return it from 12 to 0.
    session.deactivate();
    EXPECT_EQ(memory->loadGeneration(), 1) << "observation paused";
    EXPECT_TRUE(session.memoryAudioPlayer().isPlaying()) << "hiding the tab stops nothing the user started";

    session.retarget(MacSection::memories, QString("m2"));
    EXPECT_FALSE(session.memoryAudioPlayer().isPlaying());
    EXPECT_EQ(session.memoryAudioPlayer().currentTime(), 0);
    EXPECT_FALSE(session.memoryViewModel());
}

// Closing a tab keeps the user's last edits; only the account reset drops them.
TEST(MacTabSessionEndTest, ClosingSavesTheLastEditsAndTheAccountResetDropsThem)
{
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close" : "account reset");
        GatedSave save;
        auto session = std::make_shared<MacTabSession>("tab", MacSection::write, QString("doc-1"), true);
        MacWriterAutosaveController& autosave = session->documentAutosave();
        autosave.configure(save.operation());
        // The round trip through deactivate and activate starts the save of "first", which the
        // closed gate then holds. "last" is therefore staged while an attempt is still running,
        // which is the case where close and dispose differ.
        autosave.stage("doc-1", "first", std::chrono::hours(1));
        session->deactivate();
        session->activate();
        autosave.stage("doc-1", "last", std::chrono::hours(1));

        if (close)
            session->closeAndFlush();
        else
            session->dispose();
        EXPECT_EQ(session->lifecycle(), Lifecycle::disposed);
        // Drops the test's reference while the save is still suspended; what was started has to
        // finish without it once the gate opens. The autosave reference taken above must not be
        // used after this.
        session.reset();
        save.open();

        const Calls expected = close ? Calls{{"doc-1", "first"}, {"doc-1", "last"}} : Calls{{"doc-1", "first"}};
        EXPECT_EQ(save.calls, expected) << "a close lets the started saves finish; a reset lets the running attempt end";
    }
}

} // namespace
} // namespace keldra
