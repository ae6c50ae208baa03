/*
 * Checks the state a new AppState starts with, which setters notify, and what an account change or
 * a sign-out clears or keeps. Most tests fill the state with values unlike its defaults, make one
 * call and then read the state and the models reached through it. Some of those models, such as
 * the person page cache and the next meetings, are shared by the whole process, so a reset has to
 * empty them as well. The last tests cover note tracking ids and the rule that only pushed screens
 * are recorded as recently opened.
 */
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/Navigation.h"
#include "core/Defaults.h"
#include "email/GmailDraftSyncSetting.h"
#include "home/HomeViewModel.h"
#include "people/PersonPageCache.h"
#include "providers/CalendarSettingsModel.h"
#include "search/RecentlyOpened.h"
#include "settings/InboxDepthSetting.h"
#include "support/TestClock.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "threads/ThreadsViewModel.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using SettingsSection = MacSettingsSection;
using Lifecycle = MacTabSession::Lifecycle;

// Counts the emissions of one change signal.
template <typename Sender, typename Signal>
std::shared_ptr<int> countChanges(Sender& sender, Signal signal)
{
    // The connected lambda owns a share of the counter, so a signal sent after the test has
    // dropped its copy still writes to live memory. With the sender as context, the connection
    // ends when the sender does.
    auto count = std::make_shared<int>(0);
    QObject::connect(&sender, signal, &sender, [count] { ++*count; });
    return count;
}

// Opens a tab with its own session, as the tab operations do.
void openTab(AppState& state, const QString& id, MacSection section, const QString& itemId)
{
    // Works on copies of the tabs and sessions and stores each back through its setter. The tab
    // and its session must carry the same id, since sessions are looked up by it. The new session
    // starts inactive and the active tab id stays as it was, so a test that wants this tab active
    // must set that itself.
    QList<MacTab> tabs = state.tabs();
    tabs.append(MacTab{id, section, itemId, QStringLiteral("Tab ") + id, MacViewHint::default_, std::nullopt});
    state.setTabs(tabs);
    auto sessions = state.tabSessions();
    sessions[id] = std::make_shared<MacTabSession>(id, section, itemId, false);
    state.setTabSessions(sessions);
}

TEST(AppStateTest, NewStateShowsOneActiveHomeTab)
{
    AppState state;
    ASSERT_EQ(state.tabs().size(), 1);
    EXPECT_EQ(state.tabs().front(), (MacTab{"default-home", MacSection::home, std::nullopt, "Conversations",
                                            MacViewHint::default_, std::nullopt}));
    EXPECT_EQ(state.activeTabId(), "default-home");
    ASSERT_EQ(state.tabSessions().size(), 1u);
    const auto& session = state.tabSessions().at("default-home");
    EXPECT_EQ(session->lifecycle(), Lifecycle::active);
    EXPECT_EQ(session->section(), MacSection::home);
    EXPECT_EQ(session->itemId(), std::nullopt);

    EXPECT_EQ(state.navigation().selectedSection(), MacSection::home);
    EXPECT_EQ(state.navigation().loadedMacSections(), std::set{MacSection::home});
    // An index of -1 goes with the empty history: even the first tab has not been noted as a
    // visit.
    EXPECT_EQ(state.navHistoryIndex(), -1);
    EXPECT_TRUE(state.navHistory().isEmpty());
    EXPECT_TRUE(state.navigation().accountSettingsAvailable());
    EXPECT_FALSE(state.navigation().sidebarCollapsed());
    EXPECT_EQ(state.account().inboxDepth().depth(), 1000);
    EXPECT_TRUE(state.account().calendarSettings().autoLink());
    EXPECT_TRUE(state.account().calendarSettings().otherEvents());
    EXPECT_FALSE(GmailDraftSyncSetting::shared(state).isOn());
    EXPECT_EQ(SharedWorkList::of(state).model()->database(), nullptr);
    EXPECT_EQ(state.account().assetsService(), nullptr);
    EXPECT_FALSE(state.account().recordingSessionId().isNull());
    // The second state lives only for this statement. Its different id shows that a recording
    // session id is made for each state and is not a constant of the program.
    EXPECT_NE(state.account().recordingSessionId(), AppState().account().recordingSessionId());
}

TEST(AppStateTest, AnEqualValueIsStoredWithoutNotifying)
{
    AppState state;
    // Counting starts after construction, so the numbers below cover only the calls made here.
    const auto historyChanges = countChanges(state, &AppState::navHistoryChanged);
    state.setNavHistory({MacNavEntry(MacSection::read, QString("t1"))});
    EXPECT_EQ(*historyChanges, 1);

    // Equal by the entry's rules, so silent, but the newer title is what the history now holds.
    state.setNavHistory({MacNavEntry(MacSection::read, QString("t1"), QString("Renamed"))});
    EXPECT_EQ(*historyChanges, 1);
    EXPECT_EQ(state.navHistory().front().title, "Renamed");

    const auto pathChanges = countChanges(state.navigation(), &Navigation::navigationPathChanged);
    // Both screens show task t1 but differ in title and in the last argument. Going from the empty
    // path to the first one notifies; the second call counts as equal, so the total stays at 1.
    state.navigation().setNavigationPath({Screen::taskPlan("t1", "One", false)});
    state.navigation().setNavigationPath({Screen::taskPlan("t1", "Two", false, "th")});
    EXPECT_EQ(*pathChanges, 1);

    const auto tabChanges = countChanges(state, &AppState::tabsChanged);
    QList<MacTab> tabs = state.tabs();
    // Storing the unchanged list is silent. The renamed title then makes the list differ, which
    // gives the one expected notification: a title counts when tabs are compared, though not when
    // history entries are.
    state.setTabs(tabs);
    tabs.front().title = "Renamed";
    state.setTabs(tabs);
    EXPECT_EQ(*tabChanges, 1);

    SharedWorkList& workList = SharedWorkList::of(state);
    const auto workListChanges = countChanges(workList, &SharedWorkList::modelChanged);
    // Setting the very same model again must not notify, or whoever listens would rebuild for
    // nothing.
    workList.setModel(workList.model());
    EXPECT_EQ(*workListChanges, 0);
}

TEST(AppStateTest, ResetForAccountLeavesOneFreshDefaultTab)
{
    AppState state;
    // These shared pointers keep the old sessions alive past the reset, so their lifecycle can
    // still be read once the state has let them go.
    const auto firstSession = state.tabSessions().at("default-home");
    openTab(state, "A", MacSection::write, "doc-1");
    openTab(state, "B", MacSection::read, "thread-1");
    const auto sessionA = state.tabSessions().at("A");
    // One session is disposed beforehand, so the reset also meets a session that has already ended
    // and must leave it disposed.
    sessionA->dispose();
    const auto sessionB = state.tabSessions().at("B");
    state.setActiveTabId(QString("B"));
    state.setEmailTabLinks({{"B", QUrl("https://mail.example/1")}});
    state.setNavHistory({MacNavEntry(MacSection::write, QString("doc-1")), MacNavEntry(MacSection::read, QString("thread-1"))});
    state.setNavHistoryIndex(1);
    state.navigation().setSelectedSection(MacSection::work);
    state.account().setIsRecording(true);
    state.account().setRecordingTabId(QString("B"));
    state.navigation().setNavigationPath({Screen::threadDetail("thread-1")});
    state.account().setPendingBriefingThreadId(QString("thread-1"));
    // Connected after the section was set to work, so the only change left to count is the one
    // from work back to home.
    const auto sectionChanges = countChanges(state.navigation(), &Navigation::selectedSectionChanged);
    // The cache belongs to the process and not to this state. A page is stored first, so that its
    // absence after the reset proves something.
    PersonPageCache::shared().store({PersonPageCache::shared().now(), std::nullopt, {}, std::nullopt, true, {}},
                                    QStringLiteral("ann@acme.io"));
    const auto pageEpoch = PersonPageCache::shared().epoch();

    state.resetForAccount();

    EXPECT_FALSE(PersonPageCache::shared().snapshot(QStringLiteral("ann@acme.io"))) << "no person page of the other account";
    // The epoch has to move along with the emptying: it lets a reader tell that the cache it saw
    // before is no longer the current one.
    EXPECT_NE(PersonPageCache::shared().epoch(), pageEpoch);

    EXPECT_EQ(state.tabs(), QList<MacTab>{MacTab::makeDefault()});
    ASSERT_EQ(state.tabSessions().size(), 1u);
    const auto& fresh = state.tabSessions().at("default-home");
    // The id default-home is the same as before, so only the pointer tells the two sessions apart.
    // The comparison holds because firstSession still keeps the old object, whose address
    // therefore cannot be used again.
    EXPECT_NE(fresh, firstSession);
    EXPECT_EQ(fresh->lifecycle(), Lifecycle::active);
    for (const auto& old : {firstSession, sessionA, sessionB})
        EXPECT_EQ(old->lifecycle(), Lifecycle::disposed);
    EXPECT_EQ(state.activeTabId(), "default-home");
    EXPECT_TRUE(state.emailTabLinks().empty());
    EXPECT_TRUE(state.navHistory().isEmpty());
    EXPECT_EQ(state.navHistoryIndex(), -1);
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::home);
    EXPECT_EQ(*sectionChanges, 1);
    EXPECT_TRUE(state.navigation().accountSettingsAvailable());

    // Recording, hand-offs and the screen stack belong to what is still running.
    EXPECT_TRUE(state.account().isRecording());
    EXPECT_EQ(state.account().recordingTabId(), "B");
    EXPECT_EQ(state.navigation().navigationPath().size(), 1);
    EXPECT_EQ(state.account().pendingBriefingThreadId(), "thread-1");
}

TEST(AppStateTest, ResetForAccountClosesOnlyAnAccountSettingsPage)
{
    // Each pair is the page open before the reset and the page expected after it. Profile and
    // calendars belong to an account and close; about and updates concern the program and stay
    // open.
    const std::pair<SettingsSection, std::optional<SettingsSection>> cases[] = {
        {SettingsSection::profile, std::nullopt},
        {SettingsSection::calendars, std::nullopt},
        {SettingsSection::about, SettingsSection::about},
        {SettingsSection::updates, SettingsSection::updates},
    };
    for (const auto& [open, after] : cases) {
        SCOPED_TRACE(MacSettingsSectionInfo::rawValue(open).toStdString());
        // A new state for each case, so that no page or digest value carries over from the case
        // before.
        AppState state;
        state.navigation().setSettingsSection(open);
        state.account().setTodayDigestDate(QString("2024-05-01"));
        state.account().setTodayDigestChecked(true);
        state.resetForAccount();
        EXPECT_EQ(state.navigation().settingsSection(), after);
        EXPECT_EQ(state.account().todayDigestDate(), std::nullopt);
        EXPECT_FALSE(state.account().todayDigestChecked());
    }
}

RecentItem recent(const QString& type, const QString& id)
{
    // Only the type and id are filled in, as these are all that the sign-out test compares.
    RecentItem item;
    item.type = type;
    item.id = id;
    return item;
}

TEST(AppStateTest, ResetForSignOutEmptiesTheAccountModelsAndKeepsTheTabs)
{
    AppState state;
    // The threads list forgets the next meetings: the other models attach as the test reads them.
    ThreadsViewModel::shared(state);
    openTab(state, "A", MacSection::read, "thread-1");
    state.navigation().setSelectedSection(MacSection::memories);
    // Conversations and other objects are mixed on purpose. Sign-out drops c1 and c2 and must keep
    // t1 and m1 in their order, which a filter that stops at the first match would not do.
    HomeViewModel::shared(state).setRecents({recent("conversation", "c1"), recent("thread", "t1"),
                                          recent("conversation", "c2"), recent("memory", "m1")});
    // Each value set from here on differs from the one expected after sign-out. A model that the
    // reset forgot would therefore fail its check below.
    GmailDraftSyncSetting::shared(state).setIsOn(true);
    GmailDraftSyncSetting::shared(state).setIsAvailable(true);
    GmailDraftSyncSetting::shared(state).setErrorMessage(QString("failed"));
    state.account().calendarSettings().setOtherEvents(false);
    state.account().calendarSettings().setIsLoaded(true);
    state.account().calendarSettings().setBackfillNote(QString("busy"));
    ThreadNextMeetingsStore::shared().setMeetings({{"t1", ThreadNextMeeting{"s", "e", "p", "c", "Sync", "2024", {}, {}}}});
    ThreadNextMeetingsStore::shared().setLastRead(Timestamp{});
    // Holding the old model keeps its address in use, so the later pointer comparison cannot pass
    // or fail by chance.
    const auto oldWorkList = SharedWorkList::of(state).model();
    const auto workListChanges = countChanges(SharedWorkList::of(state), &SharedWorkList::modelChanged);
    PersonPageCache::shared().store({PersonPageCache::shared().now(), std::nullopt, {}, std::nullopt, true, {}},
                                    QStringLiteral("ann@acme.io"));

    state.resetForSignOut();

    EXPECT_FALSE(PersonPageCache::shared().snapshot(QStringLiteral("ann@acme.io")));

    std::vector<QString> kept;
    for (const RecentItem& item : HomeViewModel::shared(state).recents())
        kept.push_back(item.type + ":" + item.id);
    EXPECT_EQ(kept, (std::vector<QString>{"thread:t1", "memory:m1"}));
    EXPECT_EQ(HomeViewModel::shared(state).database(), nullptr);
    // Sign-out replaces the whole model instead of emptying it, and announces that once. Views
    // that hold the old pointer learn from the signal that they must fetch the new one.
    EXPECT_NE(SharedWorkList::of(state).model(), oldWorkList);
    EXPECT_EQ(SharedWorkList::of(state).model()->database(), nullptr);
    EXPECT_EQ(*workListChanges, 1);
    EXPECT_FALSE(GmailDraftSyncSetting::shared(state).isOn());
    EXPECT_FALSE(GmailDraftSyncSetting::shared(state).isAvailable());
    EXPECT_EQ(GmailDraftSyncSetting::shared(state).errorMessage(), std::nullopt);
    EXPECT_TRUE(state.account().calendarSettings().otherEvents());
    EXPECT_FALSE(state.account().calendarSettings().isLoaded());
    EXPECT_EQ(state.account().calendarSettings().backfillNote(), std::nullopt);
    EXPECT_TRUE(ThreadNextMeetingsStore::shared().meetings().empty());
    EXPECT_EQ(ThreadNextMeetingsStore::shared().lastRead(), std::nullopt);

    EXPECT_EQ(state.tabs().size(), 2);
    // Unlike resetForAccount, which disposes the sessions, sign-out leaves them alone: A is still
    // inactive, as openTab made it, and both tabs remain.
    EXPECT_EQ(state.tabSessions().at("A")->lifecycle(), Lifecycle::inactive);
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::memories);
}

TEST(AppStateTest, TrackingIdsAreNewLowerCasePendingNotes)
{
    AppState state;
    const auto pendingChanges = countChanges(state.account(), &AccountState::pendingTextNoteIdsChanged);
    const QString first = state.account().makeTrackingId();
    const QString second = state.account().makeTrackingId();
    const QRegularExpression lowerUuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(lowerUuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(state.account().pendingTextNoteIds(), (std::set{first, second}));
    // Two ids were made, and each one was announced when it joined the pending set.
    EXPECT_EQ(*pendingChanges, 2);

    // With false as the last argument the note is linked to its thread but does not become
    // pending, so the set stays at two ids and no signal is sent. With true, as for note-2 below,
    // it gets both.
    state.account().registerThreadUpdateNote("note-1", "thread-1", false);
    EXPECT_EQ(state.account().threadUpdateNotes(), (std::map<QString, QString>{{"note-1", "thread-1"}}));
    EXPECT_EQ(state.account().pendingTextNoteIds().size(), 2u);
    EXPECT_EQ(*pendingChanges, 2);

    state.account().registerThreadUpdateNote("note-2", "thread-1", true);
    EXPECT_EQ(state.account().threadUpdateNotes().size(), 2u);
    EXPECT_TRUE(state.account().pendingTextNoteIds().contains("note-2"));
}

TEST(AppStateTest, RecentlyOpenedNotesTheObjectsScreensShow)
{
    // The order of declaration matters. The navigation is given the addresses of the defaults and
    // the clock, so both must be destroyed after the state, and the folder with the file after the
    // defaults.
    QTemporaryDir folder;
    Defaults defaults(folder.path() + "/defaults.json");
    test::TestClock clock;
    AppState state;
    state.navigation().setRecentlyOpenedStore(&defaults, &clock);
    // Six screens are recorded but only three name an object to keep. The chat without an id, the
    // task plan and home leave no entry.
    for (const Screen& screen : {Screen::chat(std::nullopt), Screen::chat("conv-1"), Screen::assetEditor("doc-1", "conv-2"),
                                 Screen::memoryDetail("mem-1"), Screen::taskPlan("task-1", "T", false), Screen::home()})
        state.navigation().recordRecentlyOpened(screen);

    // A missing key reads as an empty JSON array, so a store that was never written fails the
    // comparison below instead of the parsing.
    const auto stored = nlohmann::json::parse(defaults.data("recentlyOpened.objects").value_or("[]").toStdString());
    std::vector<std::string> objects;
    for (const auto& entry : stored)
        objects.push_back(entry["kind"].get<std::string>() + ":" + entry["id"].get<std::string>()
                          + (entry.contains("conversationId") ? "@" + entry["conversationId"].get<std::string>() : ""));
    // Newest first, the reverse of the order of recording. The document also keeps the
    // conversation it was opened from, shown here after the @.
    EXPECT_EQ(objects, (std::vector<std::string>{"memory:mem-1", "draft:doc-1@conv-2", "chat:conv-1"}));
    // All six screens land on the path, including the three that left no entry.
    EXPECT_EQ(state.navigation().navigationPath().size(), 6);
}

// Only the screens pushed onto the screen stack reach the recently opened objects: opening a
// thread, memory, chat or document in a tab, in any of the ways a tab comes to show it, notes nothing.
TEST(AppStateTest, ItemsOpenedInTabsAreNotRecentlyOpenedObjects)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path() + "/defaults.json");
    test::TestClock clock;
    AppState state;
    state.navigation().setRecentlyOpenedStore(&defaults, &clock);
    state.open(MacSection::read, QString("thread-1"), QString("One"), MacViewHint::default_);
    state.openTab(MacSection::memories, QString("mem-1"), "Standup", MacViewHint::default_);
    state.showInActiveTab(MacSection::memories, QString("mem-2"), "Review", MacViewHint::default_);
    const QString chatTab = state.openTab(MacSection::home, QString("conv-1"), "Chat", MacViewHint::default_);
    // Turns the chat tab into a document tab, which is another way for a tab to come to show an
    // item.
    state.retargetTab(chatTab, MacSection::home, QString("conv-1"), MacSection::write, QString("doc-1"), "Draft",
                      MacViewHint::default_);
    // The thread already has a tab from the first call, so this covers opening an item that is
    // open already.
    state.open(MacSection::read, QString("thread-1"), std::nullopt, MacViewHint::default_);
    EXPECT_TRUE(RecentlyOpened(defaults).load().empty());

    // The counter-check: the same thread, recorded as a screen, is stored. The empty list above is
    // therefore not the result of a store that was never connected.
    state.navigation().recordRecentlyOpened(Screen::threadDetail("thread-1"));
    const auto kept = RecentlyOpened(defaults).load();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().id, "thread-1");
}

} // namespace
} // namespace keldra
