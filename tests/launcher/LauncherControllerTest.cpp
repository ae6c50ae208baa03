/*
 * Drives a LauncherController from the outside and checks what it asks of its collaborators. One
 * RecordingHost plays both the host and the app state and writes their calls to a single list, so
 * the order across the two interfaces can be compared, while a CountingPresenter counts how often
 * the panel is shown and hidden. The fixture wires these into the controller through raw pointers
 * and callbacks; the tests present modes, perform actions and dismiss, then compare mode, counters
 * and recorded calls. Plans are answered by small coroutines, so those tests wait on the event
 * loop before they check the outcome.
 */
#include "core/Defaults.h"
#include "launcher/LauncherAppState.h"
#include "launcher/LauncherController.h"
#include "launcher/LauncherHosting.h"
#include "launcher/LauncherPresenting.h"
#include "support/RunTask.h"

#include <QTemporaryDir>
#include <QCoroTask>
#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Records every call in the order the controller makes them.
struct RecordingHost : LauncherHosting, LauncherAppState {
    QStringList calls;

    void showMainWindow() override { calls << QStringLiteral("showMainWindow"); }
    void endMainWindowSheets() override { calls << QStringLiteral("endSheets"); }
    void chooseImport(ImportMenuChoice choice) override { calls << QStringLiteral("import %1").arg(int(choice)); }
    QString openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint hint) override
    {
        // An absent item id is written as "-", so it can't be mistaken for an empty one. The last
        // three fields go through one arg() call, which fills them in a single pass, so a "%1"
        // inside a title would not be replaced by the next field.
        calls << QStringLiteral("openTab %1 %2 %3 %4")
                     .arg(int(section))
                     .arg(itemId.value_or(QStringLiteral("-")), title, mac_view_hint::toRaw(hint));
        // replaceTabItem has to be given this id back: the StartChat rows expect "replace tab1",
        // which shows that the controller carries the id from the first call to the second.
        return QStringLiteral("tab1");
    }
    void replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                        std::optional<QString> initialMessage) override
    {
        // Only the first four characters of the item id are recorded, because the rest is
        // generated anew each time; a new chat appears as "new-". An absent message is written
        // like an empty one, which leaves a trailing space.
        calls << QStringLiteral("replace %1 %2 %3 %4").arg(tabId, itemId.value_or(QString()).left(4), title,
                                                          initialMessage.value_or(QString()));
        lastItem = itemId.value_or(QString());
    }
    void startRecording(std::optional<MemoryType> type) override
    {
        calls << QStringLiteral("record %1").arg(type ? memory_type::toRaw(*type) : QStringLiteral("-"));
    }
    void newDocument(std::optional<TaskActionType> type) override
    {
        calls << QStringLiteral("document %1").arg(type ? task_action_type::toRaw(*type) : QStringLiteral("-"));
    }
    void showSettings(std::optional<MacSettingsSection> section) override
    {
        // A call without a section closes the settings, so it is recorded under a word of its own.
        calls << (section ? QStringLiteral("settings %1").arg(int(*section)) : QStringLiteral("closeSettings"));
    }
    // A fixed id lets the NewTextNote rows spell out the whole expected call.
    QString makeTrackingId() override { return QStringLiteral("TRACK"); }

    // Full item id of the latest replaceTabItem call, or empty when that call had none.
    QString lastItem;
};

// Counts without showing anything, so a test can tell a second show from a change of mode inside
// the open launcher.
struct CountingPresenter : LauncherPresenting {
    int shows = 0;
    int hides = 0;
    void show() override { ++shows; }
    void hide() override { ++hides; }
};

class LauncherControllerTest : public ::testing::Test {
protected:
    LauncherControllerTest()
    {
        launcher.host = &host;
        launcher.appState = &host;
        launcher.presenter = &presenter;
        launcher.hintDefaults = &defaults;
        // Reads the member at each call, so a test can change hasShortcut after the fixture is
        // built.
        launcher.hasSearchShortcut = [this] { return hasShortcut; };
        launcher.isSignedIn = [] { return true; };
    }

    // The order of these members matters: defaults takes its path from folder, and launcher comes
    // after the objects it points to, so it is destroyed before them.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    RecordingHost host;
    CountingPresenter presenter;
    LauncherController launcher;
    bool hasShortcut = true;
};

// The calls that come before an action's own effect while a host is set. The lists are compared
// element by element, so a changed order fails as well as a lost call.
const QStringList prelude{QStringLiteral("showMainWindow"), QStringLiteral("closeSettings"), QStringLiteral("endSheets")};

TEST_F(LauncherControllerTest, PresentingAndDismissingFollowTheModeTheyFind)
{
    launcher.present(LauncherMode::hidden);
    EXPECT_EQ(presenter.shows, 0);

    launcher.present(LauncherMode::search);
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
    EXPECT_TRUE(launcher.isContentVisible());
    // The id counts changes of the presented mode, not calls to present(): it is 1 after search,
    // still 1 after the repeated search and 2 after create, while shows stays at 1.
    EXPECT_EQ(launcher.presentationID(), 1);
    EXPECT_EQ(presenter.shows, 1);

    // The mode already showing only asks for focus.
    launcher.present(LauncherMode::search);
    EXPECT_EQ(launcher.focusRequest(), 1);
    EXPECT_EQ(launcher.presentationID(), 1);

    // A switch inside the open launcher neither shows the panel again nor touches the card.
    launcher.present(LauncherMode::create);
    EXPECT_EQ(launcher.displayedMode(), LauncherMode::create);
    EXPECT_EQ(launcher.presentationID(), 2);
    EXPECT_EQ(presenter.shows, 1);

    launcher.dismiss(LauncherDismissReason::clickOutside);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    EXPECT_FALSE(launcher.isContentVisible());
    // The closing card keeps the last mode's content.
    EXPECT_EQ(launcher.displayedMode(), LauncherMode::create);
    EXPECT_EQ(presenter.hides, 1);

    // The launcher is already hidden here, so a second dismissal must not hide the panel again.
    launcher.dismiss(LauncherDismissReason::cancel);
    EXPECT_EQ(presenter.hides, 1);
}

TEST_F(LauncherControllerTest, EveryActionLeavesThroughThePreludeToItsHostCall)
{
    using namespace launcher_action;
    // Each row pairs an action with the calls expected after the prelude. SignIn has an empty
    // effect, so its run must record the prelude and nothing else.
    const struct {
        LauncherAction action;
        QStringList effect;
    } cases[] = {
        {OpenTab{MacSection::read, QStringLiteral("t1"), QStringLiteral("Plan")},
         {QStringLiteral("openTab %1 t1 Plan default").arg(int(MacSection::read))}},
        {OpenPlan{QStringLiteral("task1"), QStringLiteral("Hire")},
         {QStringLiteral("openTab %1 task1 Hire plan").arg(int(MacSection::tasks))}},
        {OpenEmail{EmailRef{QStringLiteral("acc"), QStringLiteral("m1")}, QStringLiteral("Hello")},
         {QStringLiteral("openTab %1 acc:m1 Hello default").arg(int(MacSection::email))}},
        {StartRecording{MemoryType::standup}, {QStringLiteral("record standup")}},
        {StartRecording{std::nullopt}, {QStringLiteral("record -")}},
        {NewDocument{TaskActionType::email}, {QStringLiteral("document email")}},
        {NewDocument{std::nullopt}, {QStringLiteral("document -")}},
        {ImportFile{ImportMenuChoice::transcript}, {QStringLiteral("import %1").arg(int(ImportMenuChoice::transcript))}},
        {SignIn{}, {}},
        {OpenEmailSettings{}, {QStringLiteral("settings %1").arg(int(MacSettingsSection::email))}},
        {NewTextNote{}, {QStringLiteral("openTab %1 TRACK Untitled note default").arg(int(MacSection::memories))}},
        {StartChat{QStringLiteral("Find emails about: q")},
         {QStringLiteral("openTab %1 - New Chat default").arg(int(MacSection::home)),
          QStringLiteral("replace tab1 new- New Chat Find emails about: q")}},
    };
    for (const auto& c : cases) {
        // The host is shared by the rows; without this the second row would still hold the first
        // one's calls.
        host.calls.clear();
        // Opened anew for each row, so the hidden mode checked below is the work of perform().
        launcher.present(LauncherMode::search);
        launcher.perform(c.action);
        EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
        EXPECT_EQ(host.calls, prelude + c.effect) << c.effect.join(u',').toStdString();
    }
    // The new chat's item is an upper-case UUID after "new-".
    EXPECT_EQ(host.lastItem, host.lastItem.toUpper().replace(QStringLiteral("NEW-"), QStringLiteral("new-")));
    // lastItem comes from the StartChat row, the only one that replaces a tab's item. The length
    // is 4 for "new-" plus 36 for a hyphenated UUID without braces.
    EXPECT_EQ(host.lastItem.size(), 40);
}

// With the host gone only what needs it is left out: the main window stays where it is and an
// import has nowhere to go; the settings close and every other action still reaches the state.
TEST_F(LauncherControllerTest, WithoutAHostEveryActionButAnImportStillReachesTheState)
{
    using namespace launcher_action;
    // Only the hosting pointer is cleared. appState still points at the same object, so calls
    // through that interface go on being recorded.
    launcher.host = nullptr;
    // The StartChat row passes a null message, so its expected line ends in the space before an
    // empty field. The recorder writes an absent and an empty message alike, so this row accepts
    // either.
    const struct {
        LauncherAction action;
        QStringList effect;
    } cases[] = {
        {OpenTab{MacSection::read, QStringLiteral("t1"), QStringLiteral("Plan")},
         {QStringLiteral("openTab %1 t1 Plan default").arg(int(MacSection::read))}},
        {StartRecording{MemoryType::standup}, {QStringLiteral("record standup")}},
        {NewDocument{std::nullopt}, {QStringLiteral("document -")}},
        {ImportFile{ImportMenuChoice::transcript}, {}},
        {SignIn{}, {}},
        {OpenEmailSettings{}, {QStringLiteral("settings %1").arg(int(MacSettingsSection::email))}},
        {NewTextNote{}, {QStringLiteral("openTab %1 TRACK Untitled note default").arg(int(MacSection::memories))}},
        {StartChat{QString()},
         {QStringLiteral("openTab %1 - New Chat default").arg(int(MacSection::home)),
          QStringLiteral("replace tab1 new- New Chat ")}},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        launcher.present(LauncherMode::search);
        launcher.perform(c.action);
        EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
        // Of the prelude only closeSettings is left, because showing the main window and ending
        // its sheets need the host.
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("closeSettings")} + c.effect)
            << c.effect.join(u',').toStdString();
    }
}

// Never suspends, so the task is already finished when the controller receives it.
QCoro::Task<bool> answer(bool planned)
{
    co_return planned;
}

// Fails on a later turn of the event loop.
QCoro::Task<bool> laterFailure(bool& answered)
{
    // The suspension gives a test time to present or sign out between performing the plan and its
    // failure.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // The reference is held in the coroutine's frame across the sleep, so the caller's bool must
    // outlive the task.
    answered = true;
    co_return false;
}

TEST_F(LauncherControllerTest, APlanDropsItsLineOnSuccessAndComesBackInCreateOnFailure)
{
    const LauncherDeliverable email{TaskActionType::email};
    std::vector<std::pair<LauncherDeliverable, QString>> asked;
    bool succeeds = true;
    // succeeds is captured by reference and read at each call, so changing it below turns the same
    // callback from success to failure.
    launcher.planTask = [&](LauncherDeliverable deliverable, QString title) {
        asked.emplace_back(deliverable, title);
        return answer(succeeds);
    };
    // The stored line has outer spaces and the action's title has none; a successful plan must
    // drop the line all the same.
    launcher.setTaskDraft(QStringLiteral("  Write to Sam  "), email);
    launcher.present(LauncherMode::create);
    launcher.perform(launcher_action::PlanTask{email, QStringLiteral("Write to Sam")});
    ASSERT_TRUE(waitUntil([&] { return !launcher.taskDraft(email); }));
    EXPECT_EQ(asked.back().second, QStringLiteral("Write to Sam"));
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);

    succeeds = false;
    launcher.setTaskDraft(QStringLiteral("Write to Sam"), email);
    launcher.perform(launcher_action::PlanTask{email, QStringLiteral("Write to Sam")});
    // The launcher is hidden when this plan is performed, so only the failure can bring Create up
    // and end the wait.
    ASSERT_TRUE(waitUntil([&] { return launcher.mode() == LauncherMode::create; }));
    EXPECT_EQ(launcher.taskFailure(), email);
    EXPECT_EQ(launcher.taskDraft(email), QStringLiteral("Write to Sam"));

    // Create already open again: only a new presentation, the panel is not shown twice.
    const int shows = presenter.shows;
    // From presentation n, present() below makes n + 1 and the failure n + 2. Only the first of
    // these starts from hidden, so shows grows by one.
    const int presentation = launcher.presentationID();
    bool answered = false;
    launcher.planTask = [&](LauncherDeliverable, QString) { return laterFailure(answered); };
    launcher.perform(launcher_action::PlanTask{email, QStringLiteral("Write to Sam")});
    launcher.present(LauncherMode::create);
    ASSERT_TRUE(waitUntil([&] { return launcher.presentationID() == presentation + 2; }));
    EXPECT_EQ(presenter.shows, shows + 1);
}

TEST_F(LauncherControllerTest, SignOutLeavesNoLineFailureOrCatalogueForTheNextAccount)
{
    const LauncherDeliverable document = LauncherDeliverable::automatic();
    launcher.setTaskDraft(QStringLiteral("Budget memo"), document);
    launcher.setTaskFailure(document);
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>();
    launcher.lastRecentsListHeight = 120;
    // Nothing has been presented, so the launcher is hidden already. Unlike a repeated cancel,
    // which changes nothing, a sign-out has to clear the state from there too.
    launcher.dismiss(LauncherDismissReason::signedOut);
    EXPECT_FALSE(launcher.taskDraft(document));
    EXPECT_FALSE(launcher.taskFailure());
    EXPECT_FALSE(launcher.searchCatalogCache);
    EXPECT_FALSE(launcher.lastRecentsListHeight);

    // A plan of the old account that fails after its sign-out brings nothing back.
    bool answered = false;
    launcher.planTask = [&](LauncherDeliverable, QString) { return laterFailure(answered); };
    launcher.setTaskDraft(QStringLiteral("Old line"), document);
    launcher.present(LauncherMode::create);
    launcher.perform(launcher_action::PlanTask{document, QStringLiteral("Old line")});
    launcher.dismiss(LauncherDismissReason::signedOut);
    // Waits for the answer itself, because the expected result is that nothing in the launcher
    // changes and there is no other sign to wait for.
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    EXPECT_FALSE(launcher.taskFailure());
    EXPECT_FALSE(launcher.taskDraft(document));
}

TEST_F(LauncherControllerTest, TheShortcutHintIsOfferedOnceAndOnlyWithoutAShortcut)
{
    launcher.present(LauncherMode::search);
    // This showing must not use up the one offer, or the check after hasShortcut turns false would
    // fail.
    EXPECT_FALSE(launcher.showsShortcutHint());
    launcher.dismiss(LauncherDismissReason::cancel);

    hasShortcut = false;
    launcher.present(LauncherMode::search);
    EXPECT_TRUE(launcher.showsShortcutHint());
    // The offer is noted in the defaults as soon as it is shown, not when the launcher closes.
    EXPECT_TRUE(defaults.boolValue(QString::fromLatin1(LauncherController::shortcutHintKey)));
    // A switch inside the open launcher keeps it; the next showing from hidden drops it.
    launcher.present(LauncherMode::create);
    launcher.present(LauncherMode::search);
    EXPECT_TRUE(launcher.showsShortcutHint());
    launcher.dismiss(LauncherDismissReason::cancel);
    // There is still no shortcut at this point, so it is the earlier offer that keeps the hint
    // away.
    launcher.present(LauncherMode::search);
    EXPECT_FALSE(launcher.showsShortcutHint());
}

} // namespace
