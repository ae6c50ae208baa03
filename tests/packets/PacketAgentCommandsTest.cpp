/*
 * The words and commands shown for packets are checked against exact strings: shell and agent
 * commands, build and pull-request lines, repository identities and ages. All ages are measured
 * from one fixed moment, so the results don't depend on the clock. The helpers at and session
 * build stamps and sessions relative to that moment, and the functions under test are given the
 * same moment as their present.
 */
#include "packets/PacketAgentCommands.h"

#include "core/RelativeAgeText.h"
#include "core/ShellQuoted.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace keldra {
namespace {

using namespace std::chrono_literals;

const Timestamp now = *timestamp::parseInternetDateTime(u"2026-06-01T12:00:00Z", false);

// The argument counts back from the fixed moment, so at(7200s) is the stamp of two hours earlier.
QString at(std::chrono::seconds ago)
{
    return timestamp::formatInternetDateTime(now - ago);
}

// The two stamps serve different lines: agentActiveAt decides whether a build is active, and
// lastActiveAt gives the age of the last sync.
PacketBuildSession session(const char* id, std::optional<QString> agent, std::optional<QString> agentActiveAt,
                           QString lastActiveAt = at(3600s), QString device = "Laptop")
{
    PacketBuildSession made;
    made.id = id;
    made.agent = std::move(agent);
    made.device = {"d", std::move(device)};
    made.agentActiveAt = std::move(agentActiveAt);
    made.lastActiveAt = std::move(lastActiveAt);
    return made;
}

TEST(PacketAgentCommandsTest, WordsAreQuotedForTheShell)
{
    // Plain paths stay bare, while a space or a letter outside ASCII brings quotes. An empty word
    // becomes '' so that it still counts as an argument. A single quote can't be escaped inside
    // single quotes, so the text is closed, an escaped quote added and the text reopened: it's
    // becomes 'it'\''s'.
    for (const auto& [text, quoted] : std::vector<std::pair<QString, QString>>{
             {"/home/dana/packets", "/home/dana/packets"}, {"/home/da na", "'/home/da na'"}, {"", "''"},
             {"it's", "'it'\\''s'"}, {"caf\u00e9", "'caf\u00e9'"}}) {
        EXPECT_EQ(shellQuoted(text), quoted) << text.toStdString();
    }
    // The flag says whether the packets lie inside the repository. Only a root outside it has to
    // be opened to the agent separately.
    const PacketRootInfo inside{"/repo/.keldra", "s", true, {}};
    const PacketRootInfo outside{"/home/da na/packets", "s", false, {}};
    EXPECT_EQ(packet_agent::applyCommand(PacketAgent::claude, "drafts", inside), "/keldra:apply drafts");
    EXPECT_EQ(packet_agent::applyCommand(PacketAgent::claude, "drafts", outside),
              "/add-dir '/home/da na/packets'\n/keldra:apply drafts");
    // The text for Codex doesn't mention the outside folder. It is passed as --add-dir when the
    // program is started, as the last check shows.
    EXPECT_EQ(packet_agent::applyCommand(PacketAgent::codex, "drafts", outside), "$keldra-apply drafts");
    EXPECT_EQ(packet_agent::startCommand(PacketAgent::claude, "drafts", std::nullopt, std::nullopt),
              "claude \"/keldra:apply drafts\"");
    // The prompt stands in double quotes, where the shell still acts on the double quote, dollar
    // sign, backtick and backslash, so each gets a backslash. That includes the dollar sign of the
    // command itself, which would otherwise be expanded as a variable.
    EXPECT_EQ(packet_agent::startCommand(PacketAgent::codex, "a\"$`\\b", QString("/w/my repo"), outside),
              "cd '/w/my repo' && codex --add-dir '/home/da na/packets' \"\\$keldra-apply a\\\"\\$\\`\\\\b\"");
}

TEST(PacketAgentCommandsTest, BuildLinesNameTheActiveSessionOrTheLastSync)
{
    const std::vector<PacketBuildSession> active{session("old", "codex", at(599s)), session("new", "claude-code", at(10s)),
                                                 session("tie", "codex", at(10s))};
    EXPECT_EQ(activeBuildSession(active, now)->id, "new") << "the first of equal times wins";
    EXPECT_EQ(buildStatusLine(active, now), "Claude Code is building this · on Laptop · just now");
    // A build counts as active for less than 600 seconds: 599 is still active and 600 no longer
    // is.
    EXPECT_TRUE(isBuildActive({session("edge", "codex", at(599s))}, now));
    EXPECT_FALSE(isBuildActive({session("edge", "codex", at(600s))}, now));

    // Neither session is active: the first has no agent stamp and the second's is 900 seconds old.
    // The line takes the more recent sync, 300 seconds ago, and leaves out "from" because the
    // device has no name.
    const std::vector<PacketBuildSession> idle{session("a", "claude", std::nullopt, at(7200s), ""),
                                               session("b", std::nullopt, at(900s), at(300s), "")};
    EXPECT_EQ(buildStatusLine(idle, now), "Last synced · 5 min ago");
    // A stamp that can't be parsed doesn't drop the line, it only makes the age vague.
    EXPECT_EQ(buildStatusLine({session("x", {}, {}, "garbled")}, now), "Last synced from Laptop · a while ago");
    EXPECT_EQ(buildStatusLine({}, now), std::nullopt);

    PacketBuildSession claude = session("c", "claude", {});
    claude.sessionUrl = "https://example.com/s";
    // The agent word "claude" is not the "claude-code" recognised above, so the general name is
    // used.
    EXPECT_EQ(packet_build_session::agentName(claude), "A coding agent");
    EXPECT_EQ(packet_build_session::openLabel(claude), "Open in A coding agent");
    // The host is compared and shown as written.
    const std::vector<std::pair<QString, QString>> pullRequestLabels{
        {"https://github.com/o/r/pull/42", "#42"},
        {"https://git.example.com/o/r/pull/42", "git.example.com/o/r/pull/42"},
        {"https://GitHub.com/o/r/pull/42", "GitHub.com/o/r/pull/42"},
        {"https://Git.Example.com/o/r", "Git.Example.com/o/r"},
    };
    // Only the host written exactly as github.com is shortened to the number. Other addresses lose
    // just their scheme.
    for (const auto& [address, label] : pullRequestLabels) {
        claude.prUrl = address;
        EXPECT_EQ(packet_build_session::pullRequestLabel(claude), label) << address.toStdString();
    }
}

TEST(PacketAgentCommandsTest, PullRequestWordsAndRefresh)
{
    PacketPullRequest merged{"u", 1, {}, "merged", at(7200s), {}, "agent", true, {}, at(9000s)};
    EXPECT_EQ(packet_pull_request::statusText(merged, now), "Merged 2 h ago");
    EXPECT_EQ(packet_pull_request::provenance(merged), "Suggested by Codex, confirmed");
    PacketPullRequest open = merged;
    // The state word "opened" gives "Not read yet", even though the other fields are copied from a
    // merged pull request.
    open.state = "opened";
    open.source = "pasted";
    EXPECT_EQ(packet_pull_request::statusText(open, now), "Not read yet");
    EXPECT_EQ(packet_pull_request::provenance(open), "Added by you");

    // Merged pull requests alone never ask for a refresh, even when none has been made before.
    EXPECT_FALSE(pullRequestsNeedRefresh({merged, merged}, std::nullopt, now));
    EXPECT_FALSE(pullRequestsNeedRefresh({merged, open}, now - 299s, now));
    // The interval includes its end: 299 seconds after the last refresh is too early and 300 is
    // due.
    EXPECT_TRUE(pullRequestsNeedRefresh({merged, open}, now - 300s, now));
    EXPECT_TRUE(pullRequestsNeedRefresh({open}, std::nullopt, now));
}

TEST(PacketAgentCommandsTest, RepositoryIdentitiesAndAges)
{
    // Surrounding whitespace, scheme, user name and letter case are removed, and the colon of the
    // git@ form becomes a slash. In the third row a slash follows ".git", so the slash goes and
    // the suffix stays.
    for (const auto& [identity, normal] : std::vector<std::pair<QString, QString>>{
             {" HTTPS://GitHub.com/Owner/Repo.git\n", "github.com/owner/repo"},
             {"git@github.com:owner/repo.git", "github.com/owner/repo"},
             {"ssh://git@host/owner/repo.git/", "host/owner/repo.git"},
             {"github.com/owner/repo///", "github.com/owner/repo"}}) {
        EXPECT_EQ(normalizedRepoIdentity(identity), normal) << identity.toStdString();
    }
    // Ages are rounded down, so 3599 seconds give 59 minutes. Anything below 120 seconds,
    // including a moment in the future, reads "just now", so "1 min ago" doesn't occur.
    for (const auto& [ago, text] : std::vector<std::pair<std::chrono::seconds, QString>>{
             {-50s, "just now"}, {119s, "just now"}, {120s, "2 min ago"}, {3599s, "59 min ago"},
             {3600s, "1 h ago"}, {86400s, "1 day ago"}, {3 * 86400s, "3 days ago"}}) {
        EXPECT_EQ(relativeAgeText(now - ago, now), text);
    }
    EXPECT_EQ(relativeAgeText(std::nullopt, now), "a while ago");
}

} // namespace
} // namespace keldra
