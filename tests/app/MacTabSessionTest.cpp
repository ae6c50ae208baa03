/*
 * Exercises a tab session through showing, hiding, retargeting, closing and disposal, checking
 * what its feature states keep, reset, save or cancel. State objects are created on demand through
 * the session's state<T>() and then driven only by the session, so a test sets values on them,
 * changes the session and reads the same objects back. GatedSave stands in for the save backend
 * and holds attempts open, which makes it visible which saves had started when a tab went away.
 * FocusedEditor counts focus requests, and HookRecordingState writes its hooks to one shared list
 * so that the order across states can be compared.
 */
#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "documents/DocumentTabState.h"
#include "documents/MacWriterAutosaveController.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "tasks/TaskTabState.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadTabState.h"
#include "support/RunTask.h"
#include "work/WorkTabState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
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
    // Filled when an attempt starts, not when it ends, so a save still held at the gate is already
    // listed.
    Calls calls;

    MacWriterAutosaveController::SaveOperation operation()
    {
        // The closure points back at this object, so it must outlive the controller using the
        // operation. Asset id and content are by-value parameters and live in the coroutine frame.
        // Nothing captured is touched after the suspension.
        return [this](QString assetId, QString content) -> QCoro::Task<bool> {
            calls.emplace_back(assetId, content);
            if (!open_) {
                Held held{this};
                co_await held;
            }
            co_return true;
        };
    }

    void open()
    {
        // Set before resuming, because a resumed save may lead its controller to start the next
        // one, which must pass straight through rather than be held with nobody left to resume it.
        open_ = true;
        // Taking the list out leaves held_ empty, so a second open() cannot resume a handle that
        // has already run on.
        auto held = std::exchange(held_, {});
        for (auto handle : held)
            handle.resume();
        // Several rounds, because handling one event may post another, and the work following a
        // finished save may need more than one pass of the event loop.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

private:
    // Awaiter that suspends unconditionally and parks the coroutine's handle in the gate. The
    // handle is only resumed from there, never destroyed.
    struct Held {
        GatedSave* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate->held_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool open_ = false;
    std::vector<std::coroutine_handle<>> held_;
};

// Command target that counts how often it is told to give up focus, so a test can tell one request
// from a repeated one.
class FocusedEditor : public MacEditorCommandTarget {
public:
    void resignFocus() override { ++resigned; }
    int resigned = 0;
};

TEST(TaskFlowRouterTest, ResetNotifiesEvenAtTheRootAndAnEqualPathDoesNot)
{
    TaskFlowRouter router;
    int changes = 0;
    QObject::connect(&router, &TaskFlowRouter::pathChanged, [&] { ++changes; });
    // A new router is already at the empty path, so setting the empty path is no change and sends
    // no signal.
    router.setPath({});
    EXPECT_EQ(changes, 0);
    // The path stays empty here, yet the signal is sent: listeners learn of a reset from the
    // signal, not from a difference in the path.
    router.reset();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(router.path().isEmpty());
}

TEST(MacComposeAttachmentsTest, RemovingByIdIsOneChangeAndAnUnknownIdNone)
{
    MacComposeAttachmentsViewModel attachments;
    // The id f1 occurs twice on purpose. Removing it takes out both entries with a single signal,
    // so three files become one, f2.
    attachments.setFiles({{"f1", "a.pdf"}, {"f2", "b.pdf"}, {"f1", "a copy.pdf"}});
    attachments.setNotes({{"n1", "Plan", "note"}});
    int fileChanges = 0;
    int noteChanges = 0;
    // Connected after the lists are filled, so the counters see the removals alone.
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
    // The last argument decides whether the session starts active; with false it is inactive until
    // activate() is called.
    MacTabSession session("tab", MacSection::home, std::nullopt, false);
    EXPECT_EQ(session.lifecycle(), Lifecycle::inactive);
    // References taken before any lifecycle change are read again after dispose(), so disposal
    // must leave the state objects alive as long as the session exists.
    MacEditorCommandRouter& documentCommands = session.state<DocumentTabState>().editorCommands();
    MacEditorCommandRouter& memoryCommands = session.state<MemoryTabState>().editorCommands();
    EXPECT_FALSE(documentCommands.isActive());
    FocusedEditor editor;
    memoryCommands.setTarget(&editor);

    session.deactivate();
    EXPECT_EQ(editor.resigned, 0) << "an inactive session does nothing";
    session.activate();
    EXPECT_EQ(session.lifecycle(), Lifecycle::active);
    EXPECT_TRUE(documentCommands.isActive());
    EXPECT_TRUE(memoryCommands.isActive());
    session.deactivate();
    EXPECT_FALSE(memoryCommands.isActive());
    EXPECT_EQ(editor.resigned, 1);

    // Disposal is final. The calls after it are ignored: the lifecycle stays disposed, the routers
    // stay inactive, closeAndFlush() returns an empty list, and the section and generation keep
    // their values.
    session.dispose();
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
    session.activate();
    session.retarget(MacSection::tasks, QString("task-2"));
    EXPECT_TRUE(session.closeAndFlush().empty());
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
    EXPECT_FALSE(documentCommands.isActive());
    EXPECT_EQ(session.section(), MacSection::home);
    EXPECT_EQ(session.generation(), 0);
}

// A session showing a document with state in every part, and a save that records what it stores.
class RetargetTest : public ::testing::Test {
protected:
    RetargetTest()
    {
        // The gate is opened right after it is wired up, so saves in the tests of this fixture
        // finish at once and only the recorded calls matter.
        document.autosave().configure(save.operation());
        save.open();
        chat.setComposeDraft("chat draft");
        chat.setVisibleSectionsCount(160);
        chat.setDidSendInitialMessage(true);
        document.setIsLoading(false);
        document.setIsEditing(true);
        document.setText(EditedText{"base", "edited", {}});
        document.setChatVisibleSectionsCount(240);
        memory.setViewModel(std::make_shared<MemoryDetailViewModel>(QStringLiteral("m1"), nullptr, false));
        memory.setSelectedTab(MacMemoryTab::notes);
        memory.setAskAIContentHeight(90);
        memory.setTranscriptQuery(QStringLiteral("budget"));
        // From here on come mostly choices that belong to the tab rather than to the item shown:
        // thread scope, work scope, memory category, open plan steps and chat width. They must
        // survive a retarget, unlike the item values set above.
        session.state<ThreadTabState>().setHomeThreadScope(MacThreadScope::resolved);
        session.state<WorkTabState>().setScope(WorkScope::quiet);
        memory.setCategory(MemoryCategory::ofType(MemoryType::standup));
        tasks.setPlanOpenSteps({{"task-1", {"step-1"}}});
        document.setChatWidth(420);
    }

    // Fills the three parts of the document chat's input that are kept together under the
    // document's id when the tab moves on.
    void attach(QString draft, std::vector<FileAttachment> files, std::vector<NoteReference> notes)
    {
        document.setChatComposeDraft(std::move(draft));
        document.chatAttachmentsViewModel().setFiles(std::move(files));
        document.chatAttachmentsViewModel().setNotes(std::move(notes));
    }

    // Declared before the session so that it is destroyed after it; the autosave operation points
    // into this object.
    GatedSave save;
    MacTabSession session{"tab", MacSection::write, QString("doc-1"), true};
    // These references are bound in declaration order and need the session to be built first. They
    // stay usable because state<T>() hands out the same object on later calls.
    ChatTabState& chat = session.state<ChatTabState>();
    DocumentTabState& document = session.state<DocumentTabState>();
    MemoryTabState& memory = session.state<MemoryTabState>();
    TaskTabState& tasks = session.state<TaskTabState>();
};

TEST_F(RetargetTest, ATargetAlreadyShownChangesNothing)
{
    // An hour's pause cannot run out during a test, so a recorded save could only come from the
    // session forcing it.
    document.autosave().stage("doc-1", "typed", std::chrono::hours(1));
    // Section and item both match, so the retarget ends before its first step: even the staged
    // text stays unsaved.
    session.retarget(MacSection::write, QString("doc-1"));
    EXPECT_EQ(session.generation(), 0);
    EXPECT_EQ(chat.composeDraft(), "chat draft");
    EXPECT_EQ(document.text().local, "edited");
    EXPECT_TRUE(save.calls.empty()) << "nothing saved";
}

TEST_F(RetargetTest, AnotherTargetSavesResetsTheItemAndKeepsTheTabsChoices)
{
    document.autosave().stage("doc-1", "typed", std::chrono::hours(1));
    int generations = 0;
    QObject::connect(&session, &MacTabSession::generationChanged, [&] { ++generations; });
    int flowResets = 0;
    QObject::connect(&tasks.flowRouter(), &TaskFlowRouter::pathChanged, [&] { ++flowResets; });

    // One call saves the staged text for doc-1, clears what belonged to that item and moves on to
    // the task, raising the generation from 0 to 1 with one signal.
    session.retarget(MacSection::tasks, QString("task-1"));

    EXPECT_EQ(save.calls, (Calls{{"doc-1", "typed"}})) << "saved without waiting for the pause";
    EXPECT_EQ(session.generation(), 1);
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(session.section(), MacSection::tasks);
    EXPECT_EQ(session.itemId(), "task-1");
    EXPECT_TRUE(chat.composeDraft().isEmpty());
    // The fixture had raised this to 160; the reset returns it to 80.
    EXPECT_EQ(chat.visibleSectionsCount(), 80);
    EXPECT_FALSE(chat.didSendInitialMessage());
    EXPECT_TRUE(document.isLoading());
    EXPECT_FALSE(document.isEditing());
    EXPECT_EQ(document.text(), EditedText{});
    EXPECT_EQ(document.chatVisibleSectionsCount(), 80);
    EXPECT_FALSE(memory.viewModel());
    EXPECT_EQ(memory.selectedTab(), MacMemoryTab::summary);
    EXPECT_EQ(memory.askAIContentHeight(), 44);
    EXPECT_TRUE(memory.transcriptQuery().isEmpty());
    // The flow was already at its root, so the signal alone shows the reset ran; comparing paths
    // would prove nothing.
    EXPECT_EQ(flowResets, 1) << "the task flow is back at its root";

    EXPECT_EQ(session.state<ThreadTabState>().homeThreadScope(), MacThreadScope::resolved);
    EXPECT_EQ(session.state<WorkTabState>().scope(), WorkScope::quiet);
    EXPECT_EQ(memory.category(), MemoryCategory::ofType(MemoryType::standup));
    EXPECT_EQ(tasks.planOpenSteps().size(), 1u);
    EXPECT_EQ(document.chatWidth(), 420);
    EXPECT_TRUE(document.editorCommands().isActive()) << "an active tab keeps taking commands";
}

TEST_F(RetargetTest, ARetargetOfAHiddenTabLeavesItsEditorsInactive)
{
    FocusedEditor editor;
    document.editorCommands().setTarget(&editor);
    // Hiding asks the editor to resign once. The retarget stops editors again whatever the
    // lifecycle, hence a count above 1, but it resumes them only in an active session.
    session.deactivate();
    session.retarget(MacSection::read, QString("thread-1"));
    EXPECT_FALSE(document.editorCommands().isActive());
    EXPECT_FALSE(memory.editorCommands().isActive());
    EXPECT_GT(editor.resigned, 1) << "the editor gives up focus again";
}

TEST_F(RetargetTest, ADocumentChatsInputWaitsForItsDocument)
{
    const FileAttachment ready{.id = "f1", .filename = "notes.pdf"};
    // Still processing, so it is left out when the chat is kept; the finished file, the draft and
    // the note are kept.
    const FileAttachment uploading{.id = "f2", .filename = "big.mov", .isProcessing = true, .progress = 0.4};
    const NoteReference note{"n1", "Plan", "note"};
    attach("ask about this", {ready, uploading}, {note});

    session.retarget(MacSection::write, QString("doc-2"));
    ASSERT_EQ(document.keptChats().count("doc-1"), 1u);
    EXPECT_EQ(document.keptChats().at("doc-1"), (DocumentTabState::KeptChat{"ask about this", {ready}, {note}}));
    EXPECT_TRUE(document.chatComposeDraft().isEmpty()) << "another document gets none of it";
    EXPECT_TRUE(document.chatAttachmentsViewModel().files().empty());

    // Coming back moves the entry into the live chat and removes it from the kept ones, so it
    // cannot be restored over later input.
    session.retarget(MacSection::write, QString("doc-1"));
    EXPECT_EQ(document.chatComposeDraft(), "ask about this");
    EXPECT_EQ(document.chatAttachmentsViewModel().files(), std::vector<FileAttachment>{ready});
    EXPECT_EQ(document.chatAttachmentsViewModel().notes(), std::vector<NoteReference>{note});
    EXPECT_EQ(document.keptChats().count("doc-1"), 0u) << "restored once";

    // Leaving with nothing worth keeping, or only a file still uploading, keeps nothing.
    for (const auto& files : {std::vector<FileAttachment>{}, std::vector<FileAttachment>{uploading}}) {
        // In the first pass doc-1 is already shown and this does nothing. In the second the tab is
        // at home, so it really moves back.
        session.retarget(MacSection::write, QString("doc-1"));
        // Overwrites the restored draft, file and note, so leaving next has either an empty input
        // or just the unfinished upload to consider.
        attach("", files, {});
        session.retarget(MacSection::home, std::nullopt);
        EXPECT_EQ(document.keptChats().count("doc-1"), 0u);
    }
}

TEST(MacTabSessionThreadsTest, KeptThreadModelsAreCappedAndReleasedOutsideTheThreadSection)
{
    MacTabSession session("tab", MacSection::read, QString("t0"), true);
    ThreadTabState& threads = session.state<ThreadTabState>();
    // Holds its own share of the models, so those the state lets go can still be inspected.
    std::vector<std::shared_ptr<ThreadDetailViewModel>> models;
    // Thirteen models against a cap of twelve: adding t12 pushes out t0, the oldest, and cancels
    // it, which raises its load generation from 0 to 1.
    for (int i = 0; i < 13; ++i) {
        models.push_back(std::make_shared<ThreadDetailViewModel>(QString("t%1").arg(i), ThreadDetailViewModel::Shell{},
                                                                 nullptr));
        threads.keepViewModel(models.back());
    }
    EXPECT_EQ(threads.viewModels().size(), 12);
    EXPECT_EQ(threads.viewModel("t0"), nullptr);
    EXPECT_EQ(models[0]->loadGeneration(), 1) << "the evicted model's loads are stale";
    EXPECT_FALSE(models[0]->hasTimelineBuild());

    // A different object with an id already kept. It replaces the old t5, so the count stays at
    // 12, and takes the newest place at the back.
    const auto again = std::make_shared<ThreadDetailViewModel>("t5", ThreadDetailViewModel::Shell{}, nullptr);
    threads.keepViewModel(again);
    EXPECT_EQ(threads.viewModels().size(), 12);
    EXPECT_EQ(threads.viewModel("t5"), again);
    EXPECT_EQ(threads.viewModels().back(), again);
    EXPECT_EQ(models[5]->loadGeneration(), 0) << "a replaced duplicate is not cancelled";

    session.retarget(MacSection::read, QString("t1"));
    EXPECT_EQ(threads.viewModels().size(), 12) << "moving between threads keeps them";
    // Leaving the thread section empties the list and cancels the models in it, as the generation
    // of t12 going from 0 to 1 shows.
    session.retarget(MacSection::tasks, std::nullopt);
    EXPECT_TRUE(threads.viewModels().isEmpty());
    EXPECT_EQ(models[12]->loadGeneration(), 1);
    EXPECT_FALSE(models[12]->hasTimelineBuild());
}

TEST(MacTabSessionStopTest, LeavingAnItemStopsItsMemoryWorkAndAudio)
{
    MacTabSession session("tab", MacSection::memories, QString("m1"), true);
    MemoryTabState& state = session.state<MemoryTabState>();
    const auto memory = std::make_shared<MemoryDetailViewModel>(QStringLiteral("m1"), nullptr, false);
    state.setViewModel(memory);
    MacMemoryAudioPlayer& player = state.audioPlayer();
    // Without a recording or a backend the load ends unavailable: a state only a reset leaves.
    player.load(QString("m1"), nullptr, nullptr);
    // Gives the player a position other than zero, so the later check can tell a reset from a
    // player that never moved.
    player.seek(12);
    // The load settles asynchronously, so the test waits for its outcome before hiding the tab.
    ASSERT_TRUE(test::waitUntil([&] { return player.availability() == MacMemoryAudioPlayer::Availability::unavailable; }));

    // Hiding raises the model's load generation but leaves the player's availability and position
    // alone. Moving to another memory resets both and drops the model.
    session.deactivate();
    EXPECT_EQ(memory->loadGeneration(), 1) << "observation paused";
    EXPECT_EQ(player.availability(), MacMemoryAudioPlayer::Availability::unavailable)
        << "hiding the tab stops nothing the user started";
    EXPECT_EQ(player.currentTime(), 12);

    session.retarget(MacSection::memories, QString("m2"));
    EXPECT_EQ(player.availability(), MacMemoryAudioPlayer::Availability::idle);
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_FALSE(state.viewModel());
}

// Closing a tab keeps the user's last edits; only the account reset drops them, whether it ends
// the session or cancels what a closed tab handed back.
TEST(MacTabSessionEndTest, ClosingSavesTheLastEditsAndTheAccountResetDropsThem)
{
    enum class End { close, closeThenReset, reset };
    const struct {
        const char* name;
        End end;
        // The calls made once the gate has opened. "first" is in each list because it started
        // before the session ended; "last" appears only if nothing cancels it.
        Calls expected;
    } cases[] = {
        {"close", End::close, {{"doc-1", "first"}, {"doc-1", "last"}}},
        {"close, then the account reset", End::closeThenReset, {{"doc-1", "first"}}},
        {"account reset", End::reset, {{"doc-1", "first"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GatedSave save;
        auto session = std::make_shared<MacTabSession>("tab", MacSection::write, QString("doc-1"), true);
        MacWriterAutosaveController& autosave = session->state<DocumentTabState>().autosave();
        autosave.configure(save.operation());
        autosave.stage("doc-1", "first", std::chrono::hours(1));
        // Hiding the tab saves at once despite the hour's pause, so "first" starts and is held at
        // the gate. "last", staged afterwards, is then still waiting when the session ends.
        session->deactivate();
        session->activate();
        autosave.stage("doc-1", "last", std::chrono::hours(1));

        std::vector<TabWorkCanceller> running;
        if (test.end == End::reset)
            session->dispose();
        else
            running = session->closeAndFlush();
        // Only the document state was created in this session, so one canceller covers both the
        // running save and the edit waiting behind it.
        EXPECT_EQ(running.size(), test.end == End::reset ? 0u : 1u) << "a close hands back its running saves";
        EXPECT_EQ(session->lifecycle(), Lifecycle::disposed);
        // Dropped while "first" is still held, so the remaining saves must finish without the tab.
        // The autosave reference must not be used from here on.
        session.reset();
        if (test.end == End::closeThenReset) {
            for (const auto& cancel : running)
                cancel();
        }
        // Lets "first" finish. After a plain close "last" then follows and passes the open gate
        // without waiting; after a cancel or a disposal nothing follows.
        save.open();

        EXPECT_EQ(save.calls, test.expected)
            << "a close lets the started saves finish; a reset lets the running attempt end";
    }
}

// Every hook the session calls, as "state:hook", in order.
std::vector<QString> tabStateHooks;

// A feature's state that records what the session tells it.
template <char Name>
class HookRecordingState : public TabState {
public:
    // The session passes itself in when it creates a state. The char parameter makes A and B
    // distinct types, which a session needs to hold both, as it keeps one state per type.
    explicit HookRecordingState(const MacTabSession& session) : session_(session) {}

    void resumeEditors() override { record("resumeEditors"); }
    void stopEditors() override { record("stopEditors"); }
    void saveNow() override { record("saveNow"); }
    // Reads the id from the session at the time of the call, so the record shows that keeping
    // happens while the old item is still current and restoring once the new one is.
    void keepItem() override { record("keepItem " + session_.itemId().value_or("none")); }
    void pauseObservation() override { record("pauseObservation"); }
    void stopActivity() override { record("stopActivity"); }
    void resetItem(MacSection next) override { record("resetItem " + mac_section::toRaw(next)); }
    void restoreItem() override { record("restoreItem " + session_.itemId().value_or("none")); }
    TabWorkCanceller closeSaves() override
    {
        record("closeSaves");
        // An empty canceller: this state has no running saves to hand over.
        return {};
    }
    void dropSaves() override { record("dropSaves"); }
    void release() override { record("release"); }

private:
    // Prefixes the hook with the state's letter, giving for example "A:saveNow".
    void record(const QString& hook) { tabStateHooks.push_back(QChar(Name) + u':' + hook); }

    const MacTabSession& session_;
};

// Each phase reaches every state, in the order they were made, before the next phase starts.
std::vector<QString> inEveryState(const QStringList& phases)
{
    std::vector<QString> hooks;
    // Phases form the outer loop. For stopEditors and saveNow the result is A:stopEditors,
    // B:stopEditors, A:saveNow, B:saveNow; swapping the loops would describe one state finishing
    // before the other starts.
    for (const QString& phase : phases) {
        for (const char* state : {"A:", "B:"})
            hooks.push_back(state + phase);
    }
    return hooks;
}

TEST(MacTabSessionPhasesTest, EveryStateHearsEachPhaseBeforeTheNextStarts)
{
    const struct {
        const char* name;
        std::function<void(MacTabSession&)> change;
        // Hook names without a state prefix, in the expected order. Saving precedes keeping and
        // resetting, so an item's edits are out before its state is cleared, and release comes
        // last when the session ends.
        QStringList phases;
    } cases[] = {
        {"hide", [](MacTabSession& session) { session.deactivate(); },
         {"stopEditors", "saveNow", "pauseObservation"}},
        {"show another item", [](MacTabSession& session) { session.retarget(MacSection::tasks, QString("task-1")); },
         {"stopEditors", "saveNow", "keepItem doc-1", "pauseObservation", "stopActivity", "resetItem tasks",
          "restoreItem task-1", "resumeEditors"}},
        {"close", [](MacTabSession& session) { session.closeAndFlush(); },
         {"stopEditors", "closeSaves", "pauseObservation", "stopActivity", "release"}},
        {"account reset", [](MacTabSession& session) { session.dispose(); },
         {"stopEditors", "dropSaves", "pauseObservation", "stopActivity", "release"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts active, since hiding an inactive session would do nothing and record no hooks.
        MacTabSession session("tab", MacSection::write, QString("doc-1"), true);
        // existingState() only looks up and creates nothing, so it is null until state() has made
        // the object.
        EXPECT_EQ(session.existingState<HookRecordingState<'A'>>(), nullptr);
        auto& first = session.state<HookRecordingState<'A'>>();
        EXPECT_EQ(session.existingState<HookRecordingState<'A'>>(), &first);
        EXPECT_EQ(&session.state<HookRecordingState<'A'>>(), &first) << "made once";
        // Made after A, which fixes the order in which the hooks are expected.
        session.state<HookRecordingState<'B'>>();
        // The list is shared by the cases, so earlier entries are cleared and only the change
        // under test is compared.
        tabStateHooks.clear();

        test.change(session);
        EXPECT_EQ(tabStateHooks, inEveryState(test.phases));
    }
}

} // namespace
} // namespace keldra
