/*
 * Checks the skills behind the chat's slash commands, from the built-in lists through matching,
 * routing and readiness to a refresh against a scripted backend. The first tests need no server:
 * they compare pure results, or drive a SlashCommands directly and count its skillsChanged
 * signals. The fixture tests at the end run MacChatSkills::refresh, which fetches the list and
 * folds in the readiness of the shared SandcellService and of a RecordingCodebase. Many checks
 * reach a skill by position, so they rely on the order the first test fixes: the overview at 0,
 * coding at 1, python at 2 and the prompts after them.
 */
#include "ChatSkillsFakes.h"

#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/SlashCommands.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/SkillsStatusView.h"
#include "notebooks/SandcellService.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QDialog>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using SkillStatus = ChatSkillState::Status;

// Keeps the order of the list, so comparing the result checks the ranking of skills as well as
// which are present.
QStringList skillCommands(const std::vector<ChatSkillState>& skills)
{
    QStringList commands;
    for (const ChatSkillState& skill : skills)
        commands << skill.command;
    return commands;
}

// Returns a reference into the given list, so the list must stay alive and unchanged while the
// result is used. A missing id throws, which fails the test at once instead of letting it read a
// skill that is not there.
const ChatSkillState& skillWithId(const std::vector<ChatSkillState>& skills, const QString& id)
{
    for (const ChatSkillState& skill : skills) {
        if (skill.id == id)
            return skill;
    }
    throw std::runtime_error("no such skill");
}

TEST(ChatSkillsTest, BuiltInSkillsPerSurfaceAndDevice)
{
    const auto& chatMac = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    EXPECT_EQ(skillCommands(chatMac), (QStringList{"skills", "coding", "python", "catchup", "owed", "prep", "recap",
                                                    "find", "draft", "email", "research"}));
    // On a Mac, coding starts out as needing setup with the provisional reason "checking", because
    // the folder's real state is not known until a local status is applied.
    const ChatSkillState& coding = chatMac[1];
    EXPECT_EQ(coding.status, SkillStatus::needsSetup);
    EXPECT_EQ(coding.reason, "checking");
    EXPECT_EQ(coding.action, "settings/codebase");
    EXPECT_FALSE(chatMac[2].note);
    EXPECT_EQ(skillWithId(chatMac, "recap").argumentHint, QString::fromUtf8("yesterday\u2019s standup"));
    // The prompts begin at index 3, after the overview, coding and python. They depend on nothing
    // local, so they are ready from the start.
    for (const ChatSkillState& prompt : std::vector(chatMac.begin() + 3, chatMac.end())) {
        EXPECT_EQ(prompt.id, prompt.command);
        EXPECT_EQ(prompt.kind, "prompt");
        EXPECT_EQ(prompt.status, SkillStatus::ready);
        // Each optional is tested for presence, not content, so even an empty string in one of
        // these fields would fail here.
        EXPECT_FALSE(prompt.reason || prompt.fix || prompt.action || prompt.device || prompt.lastReportAt || prompt.note);
    }

    const auto& documentMac = ChatSkillState::builtInSkills(ChatSkillSurface::document, ChatSkillPlatform::mac);
    EXPECT_EQ(skillCommands(documentMac), (QStringList{"skills", "coding", "python", "tighten", "critique", "summarize"}));

    const auto& chatPhone = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::iphone);
    // On a phone, coding is not waiting for setup but unavailable, so its reason and action point
    // to the Mac instead of to settings. Python gets a note about where it runs, which the Mac
    // list leaves out.
    EXPECT_EQ(chatPhone[1].status, SkillStatus::notHere);
    EXPECT_EQ(chatPhone[1].reason, "needs_mac");
    EXPECT_EQ(chatPhone[1].action, "open-mac");
    EXPECT_EQ(chatPhone[2].note, "Runs on your computer");
}

TEST(ChatSkillsTest, StatusReportListsOnlyWhatIsPresent)
{
    // The expected report has no line for the action, although this skill carries
    // "settings/codebase". Absent fields leave no empty line, and there is no newline at the end.
    const ChatSkillState coding = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac)[1];
    EXPECT_EQ(coding.statusReport(), QString::fromUtf8("skill: coding\nstatus: needs_setup\nreason: checking\n"
                                                       "fix: Checking your codebase\u2026"));
    const ChatSkillState owed = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac)[4];
    EXPECT_EQ(owed.statusReport(), "skill: owed\nstatus: ready");

    // Fills in the remaining optional fields on a copy. Device and last report each gain a line,
    // while note and action are set too and must still not show up in the report.
    ChatSkillState remote = owed;
    remote.status = SkillStatus::off;
    remote.device = QStringLiteral("Studio Mac");
    remote.lastReportAt = QStringLiteral("2026-12-01T10:00:00Z");
    remote.note = QStringLiteral("not reported");
    remote.action = QStringLiteral("open-mac");
    EXPECT_EQ(remote.statusReport(), "skill: owed\nstatus: off\ndevice: Studio Mac\nlast report: 2026-12-01T10:00:00Z");
}

TEST(ChatSkillsTest, MatchingListsCommandPrefixesThenTitles)
{
    const auto& skills = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    // "draft" starts with "dr" and comes first; "email" does not, so it is found by other text and
    // ranks after it. Upper case gives the same result.
    EXPECT_EQ(skillCommands(SlashCommands::matches(QStringLiteral("dr"), skills)), (QStringList{"draft", "email"}));
    EXPECT_EQ(skillCommands(SlashCommands::matches(QStringLiteral("DR"), skills)), (QStringList{"draft", "email"}));
    // An empty query, as when only the slash has been typed, returns the entire list in its own
    // order.
    EXPECT_EQ(SlashCommands::matches(QString(), skills), skills);
    // Neither command starts with "meeting", so both hits come from the second kind of match and
    // keep their list order.
    EXPECT_EQ(skillCommands(SlashCommands::matches(QStringLiteral("meeting"), skills)), (QStringList{"prep", "recap"}));
    EXPECT_TRUE(SlashCommands::matches(QStringLiteral("zz"), skills).empty());
}

TEST(ChatSkillsTest, SendingRoutesByTheNamedSkill)
{
    // The three lists are copies that differ in one skill each, so a route that differs between
    // them can only come from that skill's state.
    std::vector<ChatSkillState> skills = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    std::vector<ChatSkillState> choosing = skills;
    // A ready coding skill with the reason "several_codebases" is usable but ambiguous, so sending
    // must ask for a codebase first. In the plain list the same text is refused, because coding
    // still needs setup.
    choosing[1].status = SkillStatus::ready;
    choosing[1].reason = QStringLiteral("several_codebases");
    std::vector<ChatSkillState> overviewOff = skills;
    // The overview must open even when its own status is off, since it is where the user learns
    // why skills are unavailable.
    overviewOff[0].status = SkillStatus::off;

    // The cases point at the local lists instead of copying them, so those lists have to outlive
    // the table. A send without a skill means the text goes out as an ordinary message: no slash,
    // a bare slash, a space right after the slash, or an unknown name.
    const struct {
        const char* text;
        const std::vector<ChatSkillState>* skills;
        SlashRoute route;
    } cases[] = {
        {"what is owed?", &skills, SlashRoute::send(std::nullopt)},
        {"/", &skills, SlashRoute::send(std::nullopt)},
        {"/ catchup", &skills, SlashRoute::send(std::nullopt)},
        {"/unknown Acme", &skills, SlashRoute::send(std::nullopt)},
        {"/CATCHUP Acme", &skills, SlashRoute::send(QStringLiteral("catchup"))},
        {"  \n/find the pricing\n", &skills, SlashRoute::send(QStringLiteral("find"))},
        {"/skills", &skills, SlashRoute::showSkills()},
        {"/skills and more words", &overviewOff, SlashRoute::showSkills()},
        {"/coding where is billing?", &skills, SlashRoute::refuse(QStringLiteral("coding"))},
        {"/coding where is billing?", &choosing, SlashRoute::chooseCodebase(QStringLiteral("coding"))},
        {"/python\tchart it", &skills, SlashRoute::send(QStringLiteral("python"))},
    };
    // Both entry points are run on each case, so they cannot drift apart. For "/CATCHUP Acme" the
    // name is matched without regard to case, and the route carries the skill's own "catchup".
    for (const auto& [text, list, route] : cases) {
        EXPECT_EQ(resolveSlashCommand(QString::fromLatin1(text), *list), route) << text;
        EXPECT_EQ(SlashCommands::route(QString::fromLatin1(text), *list), route) << text;
    }

    // Outer spaces and those between name and argument are trimmed, while the inside of the
    // argument stays as typed. A command without more text gives an empty argument, not a failed
    // parse.
    const auto parsed = SlashCommands::parse(QStringLiteral(" /CatchUp  Acme, or Dana "), skills);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->skill.id, "catchup");
    EXPECT_EQ(parsed->argument, "Acme, or Dana");
    EXPECT_EQ(SlashCommands::parse(QStringLiteral("/owed"), skills)->argument, "");
}

TEST(ChatSkillsTest, LocalReadinessFoldsIntoPythonAndCoding)
{
    SlashCommands slash(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    QSignalSpy changes(&slash, &SlashCommands::skillsChanged);
    // The deduced return type is a value, so each call hands out a copy of the current state. A
    // reference kept across an apply could refer to a list that has since been replaced.
    const auto python = [&slash] { return skillWithId(slash.skills(), QStringLiteral("python")); };
    const auto coding = [&slash] { return skillWithId(slash.skills(), QStringLiteral("coding")); };

    // No local status means nothing is known yet, so the skills stay as they are and nobody is
    // notified.
    slash.applyPython(std::nullopt);
    slash.applyCoding(std::nullopt);
    EXPECT_EQ(changes.count(), 0);

    // The first value is readiness, followed by reason and fix. Not ready sends the user to the
    // Python settings; ready clears reason, fix and action together. Each of the two applies
    // changes the skill, hence a count of 2.
    slash.applyPython(LocalPythonStatus{false, QStringLiteral("python_setting_up"), std::nullopt});
    EXPECT_EQ(python().status, SkillStatus::needsSetup);
    EXPECT_EQ(python().reason, "python_setting_up");
    EXPECT_FALSE(python().fix);
    EXPECT_EQ(python().action, "settings/python");
    slash.applyPython(LocalPythonStatus{true, std::nullopt, std::nullopt});
    EXPECT_EQ(python().status, SkillStatus::ready);
    EXPECT_FALSE(python().reason || python().fix || python().action);
    EXPECT_EQ(changes.count(), 2);

    // The fifth value becomes the skill's device and the last is needsChoice. Ready with a choice
    // still open gives a ready skill with the reason "several_codebases"; once the choice is made,
    // the next apply removes that reason.
    LocalCodingStatus ready{true, std::nullopt, std::nullopt, QStringLiteral("app"), QStringLiteral("Studio"), true};
    slash.applyCoding(ready);
    EXPECT_EQ(coding().status, SkillStatus::ready) << "\"checking\" is this computer's own reason";
    EXPECT_EQ(coding().reason, "several_codebases");
    EXPECT_FALSE(coding().fix);
    EXPECT_EQ(coding().device, "Studio");
    EXPECT_EQ(coding().action, "settings/codebase") << "the action is kept";
    ready.needsChoice = false;
    slash.applyCoding(ready);
    EXPECT_FALSE(coding().reason);

    // Losing readiness moves a skill that was ready back to needing setup, so a local status can
    // lower the state as well as raise it.
    slash.applyCoding(LocalCodingStatus{false, QStringLiteral("folder_missing"), std::nullopt, std::nullopt, std::nullopt, false});
    EXPECT_EQ(coding().status, SkillStatus::needsSetup);
    EXPECT_EQ(coding().reason, "folder_missing");
    EXPECT_EQ(coding().action, "settings/codebase");

    // A reason of the backend's own is not overridden by this computer's readiness; another
    // device's or a switched-off skill is left alone altogether.
    std::vector<ChatSkillState> fromBackend = slash.skills();
    // This refers into the copy, not into the live list, so the edits take effect only when
    // setSkills is called below.
    ChatSkillState& backendCoding = fromBackend[1];
    backendCoding.reason = QStringLiteral("needs_mac");
    backendCoding.device.reset();
    fromBackend[2].status = SkillStatus::off;
    slash.setSkills(fromBackend);
    // Drops the signals counted so far, so the final count covers only what follows.
    changes.clear();
    // The local status is ready, yet "needs_mac" keeps the skill at needing setup. The device is
    // still taken over, from empty to "Studio", and that is the one change counted at the end.
    slash.applyCoding(ready);
    EXPECT_EQ(coding().status, SkillStatus::needsSetup);
    EXPECT_EQ(coding().reason, "needs_mac");
    slash.applyPython(LocalPythonStatus{true, std::nullopt, std::nullopt});
    EXPECT_EQ(python().status, SkillStatus::off);
    // Handing the list its own content must be quiet, or a refresh that brings nothing new would
    // redraw the views.
    slash.setSkills(slash.skills());
    EXPECT_EQ(coding().device, "Studio");
    EXPECT_EQ(changes.count(), 1) << "only the device moved; equal lists notify nobody";
}

TEST(ChatSkillsTest, StatusLabelByStatusAndReason)
{
    // The reason matters only for a ready skill with several codebases. The same reason on a skill
    // that needs setup adds nothing to the label, and other reasons on a ready skill are not
    // shown.
    const struct {
        SkillStatus status;
        std::optional<QString> reason;
        QString label;
    } cases[] = {
        {SkillStatus::ready, QStringLiteral("several_codebases"), QString::fromUtf8("Ready \u00B7 choose a codebase")},
        {SkillStatus::ready, QStringLiteral("checking"), "Ready"},
        {SkillStatus::ready, std::nullopt, "Ready"},
        {SkillStatus::needsSetup, QStringLiteral("several_codebases"), "Needs setup"},
        {SkillStatus::notHere, std::nullopt, "Not on this device"},
        {SkillStatus::off, std::nullopt, "Not available yet"},
    };
    for (const auto& [status, reason, label] : cases) {
        ChatSkillState skill;
        skill.status = status;
        skill.reason = reason;
        EXPECT_EQ(skill.statusLabel(), label);
    }
}

// Readiness of the codebase meets what the backend said of the coding skill.
TEST(ChatSkillsTest, CodingReadinessOverTheBackendsState)
{
    // Builds a status where a null pointer means an absent value. The fourth and fifth values are
    // left out, so no local device can replace the "Backend Mac" set below.
    const auto status = [](bool ready, const char* reason, const char* fix, bool needsChoice) {
        return LocalCodingStatus{ready,
                                 reason ? std::optional(QString::fromLatin1(reason)) : std::nullopt,
                                 fix ? std::optional(QString::fromLatin1(fix)) : std::nullopt,
                                 std::nullopt, std::nullopt, needsChoice};
    };
    // Each row gives the state before, the local status and the state expected after. For example,
    // needing setup with "no_session" meets ready with an open choice: the skill becomes ready,
    // the reason turns into "several_codebases", the old fix goes and the action stays "open-mac".
    // Only a status that is not ready moves the action to the codebase settings.
    const struct {
        SkillStatus before;
        const char* reasonBefore;
        LocalCodingStatus local;
        SkillStatus after;
        const char* reasonAfter;
        const char* fixAfter;
        const char* actionAfter;
    } cases[] = {
        {SkillStatus::needsSetup, nullptr, status(true, nullptr, nullptr, false), SkillStatus::ready, nullptr, nullptr, "open-mac"},
        {SkillStatus::needsSetup, "no_session", status(true, nullptr, nullptr, true), SkillStatus::ready, "several_codebases", nullptr, "open-mac"},
        {SkillStatus::needsSetup, "several_codebases", status(true, nullptr, nullptr, false), SkillStatus::ready, nullptr, nullptr, "open-mac"},
        {SkillStatus::ready, "several_codebases", status(true, nullptr, nullptr, false), SkillStatus::ready, nullptr, nullptr, "open-mac"},
        {SkillStatus::needsSetup, "needs_mac", status(true, nullptr, nullptr, true), SkillStatus::needsSetup, "needs_mac", "Old fix", "open-mac"},
        // Without a reason or fix of its own, the local status keeps the skill's.
        {SkillStatus::ready, "needs_mac", status(false, nullptr, nullptr, false), SkillStatus::needsSetup, "needs_mac", "Old fix", "settings/codebase"},
        {SkillStatus::ready, nullptr, status(false, "no_session", "Sign in to Codex.", false), SkillStatus::needsSetup, "no_session", "Sign in to Codex.", "settings/codebase"},
        {SkillStatus::notHere, "needs_mac", status(true, nullptr, nullptr, false), SkillStatus::notHere, "needs_mac", "Old fix", "open-mac"},
        {SkillStatus::off, nullptr, status(false, "x", "y", false), SkillStatus::off, nullptr, "Old fix", "open-mac"},
    };
    const auto text = [](const char* value) { return value ? std::optional(QString::fromLatin1(value)) : std::nullopt; };
    for (const auto& c : cases) {
        SlashCommands slash(ChatSkillSurface::chat, ChatSkillPlatform::mac);
        std::vector<ChatSkillState> list = slash.skills();
        // Fix, action and device get values that the local statuses never carry, so whatever
        // survives the apply can be told from what it wrote.
        list[1].status = c.before;
        list[1].reason = text(c.reasonBefore);
        list[1].fix = QStringLiteral("Old fix");
        list[1].action = QStringLiteral("open-mac");
        list[1].device = QStringLiteral("Backend Mac");
        slash.setSkills(list);
        // The copy and the spy are both made after setSkills, so they measure the effect of
        // applyCoding alone.
        const std::vector<ChatSkillState> before = slash.skills();
        QSignalSpy changes(&slash, &SlashCommands::skillsChanged);
        slash.applyCoding(c.local);
        const ChatSkillState& coding = slash.skills()[1];
        const std::string label = chat_skill_state_status::toRaw(c.before).toStdString() + " "
            + (c.reasonBefore ? c.reasonBefore : "-");
        EXPECT_EQ(coding.status, c.after) << label;
        EXPECT_EQ(coding.reason, text(c.reasonAfter)) << label;
        EXPECT_EQ(coding.fix, text(c.fixAfter)) << label;
        EXPECT_EQ(coding.action, text(c.actionAfter)) << label;
        EXPECT_EQ(coding.device, "Backend Mac") << label;
        // A signal is due exactly when the list differs. The rows for a skill that is off or not
        // on this device leave it equal and expect none; the first row expects one.
        EXPECT_EQ(changes.count(), slash.skills() == before ? 0 : 1) << label;
        slash.applyCoding(c.local);
        EXPECT_EQ(changes.count(), slash.skills() == before ? 0 : 1) << "applying again changes nothing: " << label;
    }
}

TEST(ChatSkillsTest, PythonReadinessReplacesTheBackendsReasonFixAndAction)
{
    SlashCommands slash(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    std::vector<ChatSkillState> list = slash.skills();
    // Gives python the kind of details a backend could send. Unlike coding, python lets the local
    // status replace all of them, with no reason that holds out against it.
    list[2].status = SkillStatus::needsSetup;
    list[2].reason = QStringLiteral("backend_reason");
    list[2].fix = QStringLiteral("Backend fix");
    list[2].action = QStringLiteral("open-mac");
    slash.setSkills(list);
    QSignalSpy changes(&slash, &SlashCommands::skillsChanged);

    slash.applyPython(LocalPythonStatus{false, QStringLiteral("python_setup_failed"), std::nullopt});
    const ChatSkillState& python = slash.skills()[2];
    EXPECT_EQ(python.status, SkillStatus::needsSetup);
    EXPECT_EQ(python.reason, "python_setup_failed");
    EXPECT_FALSE(python.fix) << "a status without a fix clears the old one";
    EXPECT_EQ(python.action, "settings/python");
    slash.applyPython(LocalPythonStatus{false, QStringLiteral("python_setup_failed"), std::nullopt});
    EXPECT_EQ(changes.count(), 1) << "one change per apply, none for the same result";

    // Putting the backend's list back counts as the second change and the ready status as the
    // third. The skill is read afresh from the live list each time, not through the earlier
    // reference.
    slash.setSkills(list);
    slash.applyPython(LocalPythonStatus{true, std::nullopt, std::nullopt});
    EXPECT_EQ(slash.skills()[2].status, SkillStatus::ready);
    EXPECT_FALSE(slash.skills()[2].reason || slash.skills()[2].fix || slash.skills()[2].action);
    EXPECT_EQ(changes.count(), 3);

    // Without the skill there is nothing to apply to.
    list.erase(list.begin() + 1, list.begin() + 3);
    // The erased range covers coding and python, leaving the overview and the prompts. Applying a
    // status must then neither add the skill nor touch the one that moved into its position.
    slash.setSkills(list);
    changes.clear();
    slash.applyPython(LocalPythonStatus{false, std::nullopt, std::nullopt});
    slash.applyCoding(LocalCodingStatus{false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(slash.skills(), list);
}

// Sets up a chat, its skills, a scripted backend and a recording host for each test. The backend
// is declared first and so is destroyed last, after the objects that use its client.
class ChatSkillsRefreshTest : public ::testing::Test {
protected:
    // The sandcell service is shared by the whole process, so a test that marks it ready would
    // change the python state that later tests expect.
    void TearDown() override { SandcellService::shared().setSetup(sandcell::RuntimeProvisioner::NeedsSetup{0}); }

    TestBackend backend;
    ChatViewModel chat;
    MacChatSkills skills{ChatSkillSurface::chat};
    RecordingCodebase codebase;
};

TEST_F(ChatSkillsRefreshTest, BackendListWithThisComputersReadiness)
{
    // Readiness has to be set before the refresh, which reads it when folding local state into the
    // fetched list.
    SandcellService::shared().setSetup(sandcell::RuntimeProvisioner::Ready{});
    codebase.status = LocalCodingStatus{false, QStringLiteral("not_authorized"), QStringLiteral("Authorize it."),
                                        std::nullopt, std::nullopt, false};
    // Gives the chat an id that the backend does not know yet. It must be left out of the query,
    // but the codebase host is still asked about it.
    const QString pending = chat.ensureConversationId();
    QSignalSpy loading(&skills.slash(), &SlashCommands::isLoadingChanged);

    runTask(skills.refresh(backend.sharedClient(), chat, QStringLiteral("doc 1"), &codebase));

    const auto sent = backend.server().requests("GET", "/api/private/mobile/chat/skills");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "surface=chat&platform=mac&assetId=doc%201") << "a pending id is not sent";
    EXPECT_EQ(codebase.statusAskedFor, std::vector<QString>{pending});
    const auto& list = skills.slash().skills();
    EXPECT_EQ(list.size(), 11u);
    const ChatSkillState& coding = skillWithId(list, QStringLiteral("coding"));
    EXPECT_EQ(coding.reason, "not_authorized");
    EXPECT_EQ(coding.fix, "Authorize it.");
    EXPECT_EQ(skillWithId(list, QStringLiteral("python")).status, SkillStatus::ready);
    // One change when loading begins and one when it ends.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_FALSE(skills.slash().isLoading());

    // A real id is sent, with its slash escaped so that it stays one query value. Without a
    // document the assetId is left out, and without a host no coding status is applied.
    chat.setConversationId(QStringLiteral("conv/1"));
    runTask(skills.refresh(backend.sharedClient(), chat, std::nullopt, nullptr));
    EXPECT_EQ(backend.server().requests("GET", "/api/private/mobile/chat/skills").back().query,
              "surface=chat&platform=mac&conversationId=conv%2F1");
}

TEST_F(ChatSkillsRefreshTest, FailedOrUndecodableReplyKeepsTheListAndStillAppliesLocalState)
{
    // A list the backend would never send, so a reply that got through would show.
    std::vector<ChatSkillState> before = skills.slash().skills();
    before.resize(3);
    skills.slash().setSkills(before);
    // The first skill is valid and the second has an unknown status. Decoding must reject the
    // whole reply: a partial result would show "owed" in the list, which was cut down to three
    // skills.
    const std::string unknownStatus =
        R"({"skills":[{"id":"owed","command":"owed","title":"O","description":"d","kind":"prompt","status":"ready"},)"
        R"({"id":"x","command":"x","title":"X","description":"d","kind":"prompt","status":"pending"}]})";
    backend.server().failNext("GET", "/api/private/mobile/chat/skills", scriptedReply(200, unknownStatus));
    backend.server().failNext("GET", "/api/private/mobile/chat/skills", scriptedReply(500, R"({"error":"down"})"), 5);

    // The first round meets the undecodable reply and the second the server error. In both,
    // loading must end and the local Python state must still be applied.
    for (int attempt = 0; attempt < 2; ++attempt) {
        runTask(skills.refresh(backend.sharedClient(), chat, std::nullopt, &codebase));
        EXPECT_EQ(skillCommands(skills.slash().skills()), (QStringList{"skills", "coding", "python"})) << attempt;
        EXPECT_EQ(skillWithId(skills.slash().skills(), QStringLiteral("python")).reason, "python_not_set_up");
        EXPECT_FALSE(skills.slash().isLoading());
    }
    EXPECT_TRUE(codebase.statusAskedFor.empty()) << "a chat without any id has no codebase status";

    // Without a client only this computer's readiness is applied.
    const size_t asked = backend.server().requests("GET", "/api/private/mobile/chat/skills").size();
    SandcellService::shared().setSetup(sandcell::RuntimeProvisioner::Ready{});
    runTask(skills.refresh(nullptr, chat, std::nullopt, nullptr));
    EXPECT_EQ(backend.server().requests("GET", "/api/private/mobile/chat/skills").size(), asked);
    EXPECT_EQ(skillWithId(skills.slash().skills(), QStringLiteral("python")).status, SkillStatus::ready);
}

TEST_F(ChatSkillsRefreshTest, AReadinessThatChangesWhileTheChatShowsIsFoldedIntoTheFetchedList)
{
    // Declared before the modifier, which holds on to it, so that the widget is destroyed after
    // it.
    QWidget surface;
    MacChatSkillsModifier::Environment environment;
    environment.apiClient = [this] { return backend.sharedClient(); };
    environment.codebase = &codebase;
    // Created before the status changes so that something is listening by then. The test calls
    // refresh only once, so the later fold has to come from a listener.
    MacChatSkillsModifier modifier(surface, environment, skills, chat, std::nullopt, false, {});
    codebase.status = LocalCodingStatus{false, QStringLiteral("folder_missing"),
                                        QStringLiteral("The codebase folder is not ready. Check it in Settings › Codebase."),
                                        std::nullopt, std::nullopt, false};
    // Without an id the host is not asked for a status, and the refresh would not fold in
    // "folder_missing".
    chat.ensureConversationId();
    runTask(skills.refresh(backend.sharedClient(), chat, std::nullopt, &codebase));
    ASSERT_EQ(skillWithId(skills.slash().skills(), QStringLiteral("coding")).reason, "folder_missing");

    // The backend said "no_session"; the local reason folded in over it must not stand for it.
    codebase.changeStatus(LocalCodingStatus{true, std::nullopt, std::nullopt, QStringLiteral("shop"), std::nullopt, false});
    // Lets work that was queued by the status change run before the list is read. The skill is
    // looked up again afterwards, as the fold may have replaced the list.
    QCoreApplication::processEvents();
    const ChatSkillState& coding = skillWithId(skills.slash().skills(), QStringLiteral("coding"));
    EXPECT_EQ(coding.status, SkillStatus::ready);
    EXPECT_EQ(coding.reason, std::nullopt);
    EXPECT_EQ(backend.server().requests("GET", "/api/private/mobile/chat/skills").size(), 1u) << "nothing fetched again";
}

} // namespace
