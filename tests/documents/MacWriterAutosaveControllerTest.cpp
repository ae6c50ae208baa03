/*
 * Steps an autosave controller through time by hand and checks which texts reach the save
 * operation, when and how often. A staged text waits out a 1.5-second pause, then joins a queue
 * that runs one save at a time; after failures it is tried again following waits of 5, 15, 30 and
 * 60 seconds. A scripted save stands in for storage and a manual sleep for the clock, so results
 * can be read right after each step. A text that fails every attempt becomes the pending one again
 * and waits for the next save.
 */
#include "ManualSleep.h"
#include "documents/MacWriterAutosaveController.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using Call = std::pair<QString, QString>;
using Calls = std::vector<Call>;

// A save that answers from a script (true once the script runs out) and records what it was given.
struct ScriptedSave {
    Calls calls;
    std::deque<bool> results;

    MacWriterAutosaveController::SaveOperation operation()
    {
        // The lambda keeps a pointer to this object, so the operation must not be called after the
        // ScriptedSave is gone. With no co_await inside, the task finishes within the call, and
        // arguments taken by value give the coroutine its own copies.
        return [this](QString assetId, QString content) -> QCoro::Task<bool> {
            calls.emplace_back(assetId, content);
            bool stored = true;
            // The script is used from the front: {false} fails the first call and lets the later
            // ones succeed.
            if (!results.empty()) {
                stored = results.front();
                results.pop_front();
            }
            co_return stored;
        };
    }
};

class AutosaveTest : public ::testing::Test {
protected:
    AutosaveTest() { autosave.configure(save.operation()); }

    void advance(std::chrono::milliseconds by) { time.advance(by); }

    // Order matters: time must exist before autosave takes its sleep, and as the last member the
    // controller is destroyed first, while the save and the clock are still there.
    test::ManualSleep time;
    ScriptedSave save;
    MacWriterAutosaveController autosave{time.sleep()};
};

TEST_F(AutosaveTest, APauseInTypingSavesOnlyTheNewestText)
{
    autosave.flush();
    EXPECT_EQ(autosave.queuedSaveCount(), 0) << "nothing staged";

    autosave.stage("a", "one");
    advance(1s);
    autosave.stage("a", "two");
    advance(1s);
    autosave.stage("a", "three");
    // "three" was staged at 2 s, so its pause ends at 3.5 s; this stops at 3.499 s and the next
    // millisecond reaches it.
    advance(1499ms);
    EXPECT_TRUE(save.calls.empty()) << "each edit restarts the wait";
    EXPECT_TRUE(autosave.isDebouncing());

    advance(1ms);
    EXPECT_EQ(save.calls, (Calls{{"a", "three"}}));
    EXPECT_FALSE(autosave.pendingSave());
    EXPECT_FALSE(autosave.isDebouncing());
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_EQ(autosave.latestStaged().at("a"), "three");
}

// Keys 0.5 s apart never leave the 1.5-second pause: however long the typing goes on, one save
// follows the last key by that pause, with every key, and one after a save waits for it too.
TEST_F(AutosaveTest, TypingWithoutAPauseIsSavedOnceItStops)
{
    QString text;
    // Types 25 keys, from 0 to 12 s, each followed by half a second, which makes 12.5 s in all.
    for (std::chrono::milliseconds now{0}; now <= 12s; now += 500ms) {
        text += u'k';
        autosave.stage("a", text);
        advance(500ms);
    }
    EXPECT_TRUE(save.calls.empty()) << "12.5 s of typing without a pause";
    advance(999ms);
    EXPECT_TRUE(save.calls.empty()) << "the last key was typed 1.499 s ago";
    advance(1ms);
    EXPECT_EQ(save.calls, (Calls{{"a", text}}));
    EXPECT_FALSE(autosave.isDebouncing());
    EXPECT_EQ(time.running(), 0u) << "no wait is left once everything is saved";

    for (int key = 0; key < 20; ++key) {
        text += u'k';
        autosave.stage("a", text);
        advance(500ms);
    }
    EXPECT_EQ(save.calls.size(), 1u) << "10 s of typing after the save";
    advance(1s);
    EXPECT_EQ(save.calls.back(), (Call{"a", text}));
}

TEST_F(AutosaveTest, SavingNowSkipsTheWait)
{
    autosave.stage("a", "text");
    autosave.saveNow();
    EXPECT_EQ(save.calls, (Calls{{"a", "text"}}));
    EXPECT_FALSE(autosave.isDebouncing());
    advance(2s);
    EXPECT_EQ(save.calls.size(), 1u) << "the stopped wait saves nothing more";
}

TEST(AutosaveWithoutSaveTest, TextStagedBeforeTheSaveIsInstalledWaitsForIt)
{
    test::ManualSleep time;
    ScriptedSave save;
    MacWriterAutosaveController autosave{time.sleep()};

    autosave.stage("a", "early");
    // The pause runs out with no operation to call; the text must stay pending instead of being
    // lost.
    time.advance(1500ms);
    ASSERT_TRUE(autosave.pendingSave());
    EXPECT_EQ(autosave.pendingSave()->content, "early");

    autosave.configure(save.operation());
    EXPECT_TRUE(save.calls.empty()) << "the wait that ran out is still recorded: the next flush saves";
    autosave.saveNow();
    EXPECT_EQ(save.calls, (Calls{{"a", "early"}}));
}

TEST_F(AutosaveTest, SavesRunOneAfterAnotherWithAllTheirRetries)
{
    save.results = {false};
    autosave.stage("a", "first");
    autosave.saveNow();
    autosave.stage("b", "second");
    autosave.saveNow();

    EXPECT_EQ(save.calls, (Calls{{"a", "first"}}));
    EXPECT_EQ(autosave.queuedSaveCount(), 2) << "the second waits behind the first's retry";
    EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage);

    // The retry of "a" succeeds after 5 s, and "b" follows within the same step because its own
    // pause was already skipped.
    advance(5s);
    EXPECT_EQ(save.calls, (Calls{{"a", "first"}, {"a", "first"}, {"b", "second"}}));
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_FALSE(autosave.problem());
}

TEST_F(AutosaveTest, AFailedSaveIsRetriedOnTheScheduleUntilItSucceeds)
{
    save.results = {false, false, false, true};
    autosave.stage("a", "text");
    autosave.saveNow();

    for (const auto wait : {5s, 15s, 30s}) {
        EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage);
        EXPECT_EQ(autosave.queuedSaveCount(), 1);
        advance(wait - 1ms);
        // Counted one millisecond before the retry is due, so a retry that comes too early fails
        // the check as well as one too late.
        const std::size_t before = save.calls.size();
        advance(1ms);
        EXPECT_EQ(save.calls.size(), before + 1) << "a retry after " << wait.count() << " s";
    }
    // The 1.5 s wait is listed although saveNow() cut it short: the list holds waits begun, not
    // waits finished.
    EXPECT_EQ(time.begun(), (std::vector<std::chrono::milliseconds>{1500ms, 5s, 15s, 30s}))
        << "the typing pause, then the retries";
    EXPECT_FALSE(autosave.problem());
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_FALSE(autosave.pendingSave());
}

TEST_F(AutosaveTest, NewerTextStagedDuringARetryWaitSupersedesTheOldSave)
{
    save.results = {false};
    autosave.stage("a", "old");
    autosave.saveNow();
    autosave.stage("a", "new");
    advance(1500ms);
    // The old save in its retry wait still counts, and the new one stands behind it. The retry
    // falls due 3.5 s later and gives way to the newer text of the same document.
    EXPECT_EQ(autosave.queuedSaveCount(), 2);

    advance(5s);
    EXPECT_EQ(save.calls, (Calls{{"a", "old"}, {"a", "new"}})) << "the old text is not tried again";
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_FALSE(autosave.problem());
}

TEST_F(AutosaveTest, TextThatFailedEveryAttemptWaitsForTheNextSave)
{
    // Five failures use up the first attempt and the four retries; a sixth call succeeds because
    // the script is empty.
    save.results = {false, false, false, false, false};
    autosave.stage("a", "kept");
    autosave.saveNow();
    for (const auto wait : {5s, 15s, 30s, 60s})
        advance(wait);

    EXPECT_EQ(save.calls.size(), 5u);
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage) << "the message still holds";
    ASSERT_TRUE(autosave.pendingSave());
    EXPECT_EQ(*autosave.pendingSave(), (MacWriterAutosaveController::PendingSave{"a", "kept"}));

    autosave.saveNow();
    EXPECT_EQ(save.calls.back(), (Call{"a", "kept"}));
    EXPECT_FALSE(autosave.problem());
}

TEST_F(AutosaveTest, AGivenUpTextIsSentWhenTheSaveIsInstalledAgain)
{
    // With no delays there is no retry, so one failure is enough to give the text up.
    autosave.setRetryDelays({});
    save.results = {false};
    autosave.stage("a", "kept");
    autosave.saveNow();
    EXPECT_EQ(save.calls.size(), 1u);
    ASSERT_TRUE(autosave.pendingSave());

    ScriptedSave reloaded;
    // Installing an operation sends a given-up text at once, whereas text whose pause ran out with
    // no operation installed waits for the next flush.
    autosave.configure(reloaded.operation());
    EXPECT_EQ(reloaded.calls, (Calls{{"a", "kept"}}));
}

TEST_F(AutosaveTest, AGivenUpTextMakesWayForAnotherDocumentWaitingToBeSaved)
{
    save.results = {false, false, false, false, false};
    autosave.stage("a", "failing");
    autosave.saveNow();
    // The retries fall at 5, 20, 50 and 110 s, and this stops at 109 s. "b" is staged there, so
    // its own pause would last until 110.5 s, but the final failure at 110 s frees the queue and
    // "b" goes out half a second early.
    for (const auto wait : {5s, 15s, 30s, 59s})
        advance(wait);
    autosave.stage("b", "other");
    advance(1s);

    EXPECT_EQ(save.calls.back(), (Call{"b", "other"})) << "the other document is saved at once";
    ASSERT_TRUE(autosave.pendingSave());
    EXPECT_EQ(autosave.pendingSave()->assetId, "a");
    EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage) << "a's text is still not saved";

    autosave.saveNow();
    EXPECT_EQ(save.calls.back(), (Call{"a", "failing"}));
    EXPECT_FALSE(autosave.problem());
}

TEST_F(AutosaveTest, StagingAnotherDocumentSavesTheFirstOneFirst)
{
    autosave.stage("a", "first document");
    advance(500ms);
    // Staging "b" sends "a" out with 1 s of its pause left, so the first text is not overwritten;
    // "b" then waits its own full 1.5 s.
    autosave.stage("b", "second document");
    EXPECT_EQ(save.calls, (Calls{{"a", "first document"}}));

    advance(1500ms);
    EXPECT_EQ(save.calls, (Calls{{"a", "first document"}, {"b", "second document"}}));
}

TEST_F(AutosaveTest, CancellingAllDuringARetryWaitStopsEverything)
{
    save.results = {false};
    autosave.stage("a", "retrying");
    autosave.saveNow();
    autosave.stage("b", "queued");
    autosave.saveNow();
    // One text is now in each stage: "a" between retries, "b" in the queue, "c" in its typing
    // pause.
    autosave.stage("c", "waiting");
    int countChanges = 0;
    QObject::connect(&autosave, &MacWriterAutosaveController::queuedSaveCountChanged, [&] { ++countChanges; });

    autosave.cancelAll();
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    // The count drops from 2 to 0 with one signal, not one for each save.
    EXPECT_EQ(countChanges, 1);
    EXPECT_FALSE(autosave.pendingSave());
    EXPECT_FALSE(autosave.isDebouncing());

    advance(120s);
    EXPECT_EQ(save.calls, (Calls{{"a", "retrying"}})) << "no retry, no queued save, no staged text";
    EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage);
    EXPECT_EQ(autosave.queuedSaveCount(), 0);
    EXPECT_EQ(countChanges, 1) << "the cancelled save's end changes nothing";
    EXPECT_FALSE(autosave.pendingSave()) << "a cancelled save is not kept for later";

    autosave.stage("a", "after");
    autosave.saveNow();
    EXPECT_EQ(save.calls.back(), (Call{"a", "after"})) << "the controller goes on working";
}

TEST(AutosaveLifetimeTest, AReleasedControllerSavesNothingMore)
{
    test::ManualSleep time;
    ScriptedSave save;
    save.results = {false};
    auto autosave = std::make_unique<MacWriterAutosaveController>(time.sleep());
    autosave->configure(save.operation());
    autosave->stage("a", "retrying");
    autosave->saveNow();
    autosave->stage("b", "waiting");

    // Destroyed with "a" in a retry wait and "b" in its typing pause. Both waits must end with the
    // controller, or they would later resume on an object that is gone.
    autosave.reset();
    time.advance(120s);
    EXPECT_EQ(save.calls, (Calls{{"a", "retrying"}}));
    EXPECT_EQ(time.running(), 0u);
}

} // namespace
} // namespace keldra
