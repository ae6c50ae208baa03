// Edits of an action: the debounce, the order of saves, what a save leaves in the draft, and how a
// rejected or unsent save shows.

#include "ActionSurfaceFixture.h"

#include "storage/DraftJournal.h"
#include "support/RestartedJournal.h"

#include <QHash>
#include <QTemporaryDir>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Debounced saves go out only when a test advances the manual sleep, while saveNow() does not wait
// for it. Both arrive as a PATCH on actionsPath, so the tests compare those bodies with what is
// left in the draft.
class ActionSurfaceSavingTest : public test::ActionSurfaceFixture {
protected:
    static ActionJSON text(const char* value) { return ActionJSON::string(QString::fromUtf8(value)); }
};

TEST_F(ActionSurfaceSavingTest, ABurstOfEditsIsOneSaveAndAnEditDuringItWaitsForTheNext)
{
    auto model = loaded("act-review");
    for (const char* typed : {"a", "ab", "abc"})
        model->update(QStringLiteral("subject"), text(typed));
    // One millisecond short of the 400 ms pause, so nothing may have been sent. The single
    // millisecond further down completes it.
    sleep.advance(std::chrono::milliseconds(399));
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);

    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(200);
    // The server delay runs in real time, unlike the debounce, and keeps the first save open long
    // enough for another edit.
    backend.server().failNext("PATCH", actionsPath, slow);
    sleep.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return model->isSaving(); }));
    model->update(QStringLiteral("subject"), text("abcd"));
    ASSERT_TRUE(waitUntil([&] { return !model->isSaving(); }));
    // The reply to the save of "abc" must not clear the field, because the draft has moved on to
    // "abcd" by then.
    EXPECT_EQ(model->draft(), (std::map<QString, ActionJSON>{{QStringLiteral("subject"), text("abcd")}}));
    EXPECT_TRUE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));

    sleep.advance(std::chrono::milliseconds(400));
    // Both conditions are needed: before the second save starts the model is not saving either,
    // but its draft is still full.
    ASSERT_TRUE(waitUntil([&] { return model->draft().empty() && !model->isSaving(); }));
    const auto saves = bodies("PATCH", actionsPath);
    ASSERT_EQ(saves.size(), 2u);
    // Only the edited field is sent, with the last value of the burst; "a" and "ab" never leave
    // the model.
    EXPECT_EQ(saves[0]["inputs"], nlohmann::json({{"subject", "abc"}}));
    EXPECT_EQ(saves[1]["inputs"], nlohmann::json({{"subject", "abcd"}}));
    EXPECT_EQ(saves[1]["clientTimeZone"], "Europe/Paris");
    EXPECT_FALSE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));
}

// Keys 0.3 s apart never leave the 0.4-second pause: however long the typing goes on, the form is
// saved once, when the pause after the last key runs out.
TEST_F(ActionSurfaceSavingTest, TypingWithoutAPauseIsSavedOnceItStops)
{
    auto model = loaded("act-review");
    std::string typed;
    // Each key restarts the pause with 300 of its 400 ms gone. Forty keys make 12 s, so a pause
    // that did not restart would have saved many times on the way.
    for (int key = 0; key < 40; ++key) {
        typed += 'k';
        model->update(QStringLiteral("subject"), text(typed.c_str()));
        sleep.advance(std::chrono::milliseconds(300));
    }
    // The loop already advanced 300 ms after the last key, so the pause runs out 100 ms into this
    // step.
    sleep.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(waitUntil([&] { return model->draft().empty() && !model->isSaving(); }));
    const auto saves = bodies("PATCH", actionsPath);
    ASSERT_EQ(saves.size(), 1u) << "12 s of typing without a pause";
    EXPECT_EQ(saves[0]["inputs"]["subject"], std::string(40, 'k'));
}

TEST_F(ActionSurfaceSavingTest, SavesReachTheBackendOneAtATimeInOrder)
{
    auto model = loaded("act-review");
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    // Only the first PATCH is slow. If the second save did not wait for it, "two" could overtake
    // "one" and the older value would win.
    backend.server().failNext("PATCH", actionsPath, slow);
    model->update(QStringLiteral("subject"), text("one"));
    // The task starts at once and takes "one" with it, so the edit on the next line belongs to the
    // second save.
    auto first = model->saveNow();
    model->update(QStringLiteral("subject"), text("two"));
    auto second = model->saveNow();
    // Awaiting the second save first shows that the order comes from the model and not from the
    // order in which the test awaits.
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_TRUE(runTask(std::move(first)));
    const auto saves = bodies("PATCH", actionsPath);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["inputs"], nlohmann::json({{"subject", "one"}}));
    EXPECT_EQ(saves[1]["inputs"], nlohmann::json({{"subject", "two"}}));
    EXPECT_TRUE(model->draft().empty());
    EXPECT_EQ(model->fieldValues().at(QStringLiteral("subject")), text("two"));
}

TEST_F(ActionSurfaceSavingTest, AClearedFieldIsSentAsNullAndLeavesTheDraftOnceSaved)
{
    auto model = loaded("act-review");
    model->update(QStringLiteral("subject"), std::nullopt);
    // Clearing stores an explicit null in the draft. A field missing from the draft would mean
    // that it was not edited, and the server would never hear of the change.
    EXPECT_EQ(model->draft().at(QStringLiteral("subject")), ActionJSON::null());
    ASSERT_TRUE(runTask(model->saveNow()));
    EXPECT_EQ(bodies("PATCH", actionsPath).at(0)["inputs"], nlohmann::json({{"subject", nullptr}}));
    EXPECT_TRUE(model->draft().empty());
    // Once saved, the cleared field is gone from the values altogether and does not stay there as
    // null.
    EXPECT_FALSE(model->fieldValues().contains(QStringLiteral("subject")));
}

TEST_F(ActionSurfaceSavingTest, AFailedSaveKeepsTheEditsAndSaysWhy)
{
    const QString unsent = QStringLiteral("Your changes could not be saved. They are kept here; try again.");
    auto model = loaded("act-review");
    model->update(QStringLiteral("to"), text("dana"));
    // A rejected value shows at its own field and leaves the general message empty.
    EXPECT_FALSE(runTask(model->saveNow()));
    EXPECT_EQ(model->fieldErrors().value(QStringLiteral("to")), QStringLiteral("Enter a valid email address."));
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(model->isSaving());
    // Editing the field takes its message away.
    model->update(QStringLiteral("to"), text("still wrong"));
    EXPECT_FALSE(model->fieldErrors().contains(QStringLiteral("to")));
    // The invalid address is replaced by a cleared field, so that the next failure comes from the
    // server's refusal and not from the field again.
    model->update(QStringLiteral("to"), std::nullopt);

    devserver::Fault refused;
    refused.status = 503;
    refused.body = R"({"error":"Saving is paused.","code":"paused"})";
    backend.server().failNext("PATCH", actionsPath, refused);
    EXPECT_FALSE(runTask(model->saveNow()));
    // When the refusal brings its own text, that text is shown as it is. With no reply at all, as
    // after unplug(), the model uses its own wording.
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Saving is paused."));

    unplug();
    EXPECT_FALSE(runTask(model->saveNow()));
    EXPECT_EQ(model->errorMessage(), unsent);
    // The edit has outlived both the refusal and the lost connection, in the draft and in the
    // cache, so it can still be sent.
    EXPECT_EQ(model->draft().at(QStringLiteral("to")), ActionJSON::null());
    EXPECT_TRUE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));
}

// Values typed inside the debounce when the program dies are in the account's journal: the next
// program's first load of the action shows and saves them; a save that took them ends the entry.
TEST_F(ActionSurfaceSavingTest, ValuesLeftUnsavedByACrashAreSavedOnTheNextLoad)
{
    // The folder outlives both blocks and stands for the disk that the crashed program and the
    // next one share.
    QTemporaryDir folder;
    const QString key = DraftJournal::actionDraftKey(QStringLiteral("task-demo-actions:act-review"));
    {
        auto journal = std::make_shared<DraftJournal>(folder.path());
        auto model = makeModel(QStringLiteral("act-review"));
        model->setJournal(journal);
        runTask(model->load());
        model->update(QStringLiteral("subject"), text("Thanks, Ann"));
        model->update(QStringLiteral("body"), text("Caf\u00e9 at two \u2013 see you"));
        // The values must be on disk before the block ends and takes the model and its journal
        // with it.
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
    }
    // The static cache would survive this staged crash and hand the values back itself, so it is
    // emptied to make the journal their only source.
    ActionSurfaceViewModel::clearDraftCache();
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);

    auto journal = std::make_shared<DraftJournal>(folder.path());
    auto model = makeModel(QStringLiteral("act-review"));
    // The journal must be set before load(), because the load is what picks up the values left
    // behind.
    model->setJournal(journal);
    runTask(model->load());
    const auto saves = bodies("PATCH", actionsPath);
    // The load itself saves the recovered values: the manual sleep was not advanced, and both
    // fields go out in one request.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["inputs"], nlohmann::json({{"subject", "Thanks, Ann"}, {"body", "Caf\u00e9 at two \u2013 see you"}}));
    EXPECT_TRUE(model->draft().empty());
    // The entry may be removed only after load() has returned, so the journal has to settle before
    // it is read as a new program would read it.
    ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
    EXPECT_FALSE(test::RestartedJournal(folder.path()).read(key));
}

TEST_F(ActionSurfaceSavingTest, OnlyAMaterialEditVoidsAConfirmedPreview)
{
    auto model = loaded("act-review");
    // confirmPreview() confirms without executing, so the action can still be edited afterwards.
    runTask(model->confirmPreview());
    ASSERT_TRUE(model->view()->confirmation.current);
    model->update(QStringLiteral("body"), text("Thanks again."));
    EXPECT_FALSE(model->confirmationVoided());
    EXPECT_FALSE(model->notice());
    // The subject counts as material and the body does not. The count below shows that the model
    // decides this before anything is sent.
    model->update(QStringLiteral("subject"), text("Thank you"));
    EXPECT_TRUE(model->confirmationVoided());
    EXPECT_EQ(model->notice(), QStringLiteral("You changed the preview. Confirm it again before it is created."));
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);
    ASSERT_TRUE(runTask(model->saveNow()));
    // The flag speaks only of unsaved edits, so a successful save clears it.
    EXPECT_FALSE(model->confirmationVoided());
}

TEST_F(ActionSurfaceSavingTest, AChoiceGateIsPassedBySavingTheChosenAccount)
{
    auto model = loaded("act-choose");
    ASSERT_EQ(model->view()->surface, ActionSurfaceKind::gate);
    // This refers into the view loaded now, so the choice is read before saveNow() brings a new
    // view.
    const auto& choices = *model->view()->presentation->gate->choices;
    ASSERT_EQ(choices.size(), 2u);
    // The choice is saved as an ordinary field, and the view that comes back is past the gate.
    model->update(QStringLiteral("account"), ActionJSON::string(choices[0].value));
    ASSERT_TRUE(runTask(model->saveNow()));
    EXPECT_EQ(model->view()->surface, ActionSurfaceKind::preview);
    EXPECT_EQ(model->stage(), ActionStage::review);
}

TEST_F(ActionSurfaceSavingTest, AModelThatIsGoneSavesNoMore)
{
    auto model = loaded("act-review");
    model->update(QStringLiteral("subject"), text("Never sent"));
    // Releasing the model does not send the pending edit. The pause then runs out in the fixture's
    // sleep, which outlives the model, and must not start a save either.
    model.reset();
    sleep.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);
}

} // namespace
} // namespace keldra
