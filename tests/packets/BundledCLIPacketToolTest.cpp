// Pushes and pull-request searches run the stand-in tool for real, in a configuration folder of
// the test's own whose faults.json scripts its misbehaviour.

#include "packets/BundledCLIPacketTool.h"

#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace packet_tool_test {

using namespace std::chrono_literals;

class BundledCLIPacketToolTest : public ::testing::Test {
protected:
    // The account is what the setup reports for the user, and without one it reports none. The
    // environment function captures the fixture, so a setup must not outlive its test.
    PacketToolSetup setup(std::optional<QString> account = std::nullopt)
    {
        PacketToolSetup tool;
        tool.locate = [] { return std::optional<QString>(QStringLiteral(KELDRA_CLI_STANDIN)); };
        tool.apiBase = [] { return QStringLiteral("http://127.0.0.1:3000"); };
        // What a coroutine lambda captures lives in the lambda and not in the coroutine's frame,
        // so the function stored here has to outlive the tasks it starts.
        tool.account = [account]() -> QCoro::Task<std::optional<QString>> { co_return account; };
        // This PATH is one the tool should not receive. The push test expects the fixed list of
        // system folders in its place.
        tool.environment = [this] {
            return std::map<QString, QString>{{"HOME", home.path()}, {"KELDRA_CONFIG_DIR", config.path()},
                                              {"PATH", "/nowhere"}, {"SECRET_TOKEN", "s3cret"}};
        };
        return tool;
    }

    // Each call replaces the whole script, so faults set earlier in a test don't carry over. The
    // function returns void because ASSERT_TRUE requires it, and a failed assertion leaves only
    // this helper, not the calling test.
    void faults(const QByteArray& json)
    {
        QFile file(QDir(config.path()).filePath(QStringLiteral("faults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // Each run the tool logged: its arguments and the environment names it was given.
    std::vector<QJsonObject> runs() const
    {
        // No log file means the tool has not run in this test, and the empty list says so.
        QFile log(QDir(config.path()).filePath(QStringLiteral("invocations.log")));
        std::vector<QJsonObject> lines;
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        // The text ends in a line break, so splitting leaves an empty last piece that must be
        // skipped.
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }

    static QStringList arguments(const QJsonObject& run)
    {
        QStringList list;
        for (const QJsonValue& value : run.value(QStringLiteral("argv")).toArray())
            list << value.toString();
        return list;
    }

    PacketPushOutcome push(const QString& id, PacketToolSetup tool, std::chrono::seconds limit = 60s)
    {
        BundledCLIPacketPusher pusher(std::move(tool), limit);
        return test::runTask(pusher.push(id), 30s);
    }

    QTemporaryDir home;
    QTemporaryDir config;
};

TEST_F(BundledCLIPacketToolTest, APushRunsTheFixedCommandLineInTheReducedEnvironment)
{
    EXPECT_TRUE(push(QStringLiteral("p1"), setup(QStringLiteral("ada@example.com"))).isSynced());
    EXPECT_TRUE(push(QStringLiteral("p1"), setup(QStringLiteral(""))).isSynced());
    const std::vector<QJsonObject> logged = runs();
    ASSERT_EQ(logged.size(), 2u);
    // The global options come before the subcommand, and the packet id stands last.
    EXPECT_EQ(arguments(logged[0]), (QStringList{"--api-base", "http://127.0.0.1:3000", "--account", "ada@example.com",
                                                 "packet", "push", "p1"}));
    EXPECT_EQ(arguments(logged[1]), (QStringList{"--api-base", "http://127.0.0.1:3000", "packet", "push", "p1"}))
        << "an empty account adds no option";
    const QJsonObject environment = logged[0].value(QStringLiteral("env")).toObject();
    EXPECT_EQ(environment.value("PATH").toString(), "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin");
    EXPECT_EQ(environment.value("KELDRA_CONFIG_DIR").toString(), config.path());
    // The Codex variable belongs to searches, so a push is run without it.
    EXPECT_FALSE(environment.contains("KELDRA_CODEX_BIN"));
}

TEST_F(BundledCLIPacketToolTest, AnIdThatReadsAsAnOptionIsRefusedBeforeTheToolRuns)
{
    // An id that starts with a hyphen would be taken as an option by the tool, and
    // "--api-base=..." could even redirect it to another server. An empty id is refused in the
    // same way, by both the pusher and the searcher.
    for (const QString& id : {QString(), QStringLiteral("--api-base=http://elsewhere"), QStringLiteral("-x")}) {
        EXPECT_EQ(push(id, setup()), PacketPushOutcome::failed(QStringLiteral("The push failed"))) << id.toStdString();
        BundledCLIPacketPullRequests searcher(setup(), {});
        EXPECT_EQ(test::runTask(searcher.search(id, PacketPullRequestSearch::find)),
                  PacketPullRequestSearchOutcome::failed(QStringLiteral("The search failed")));
    }
    // The configuration folder is new for each test, so an empty log proves that none of the
    // refused ids started the tool.
    EXPECT_TRUE(runs().empty());
}

TEST_F(BundledCLIPacketToolTest, APushThatCannotRunOrHangsFailsWithItsSentence)
{
    // Having no tool at all and having a path where nothing can be started are told apart, each
    // with its own sentence.
    PacketToolSetup missing = setup();
    missing.locate = [] { return std::optional<QString>(); };
    EXPECT_EQ(push(QStringLiteral("p1"), missing),
              PacketPushOutcome::failed(QStringLiteral("This copy of Keldra has no command line tool")));
    PacketToolSetup gone = setup();
    gone.locate = [this] { return std::optional(home.filePath(QStringLiteral("no-such-tool"))); };
    EXPECT_EQ(push(QStringLiteral("p1"), gone), PacketPushOutcome::failed(QStringLiteral("The command line tool didn't start")));

    faults(R"({"hang": true})");
    EXPECT_EQ(push(QStringLiteral("p1"), setup(), 1s), PacketPushOutcome::failed(QStringLiteral("The push took too long")));
    // With this fault the polite request to stop has no effect, so the run can end only by force.
    // The caller sees the same sentence either way.
    faults(R"({"hang": true, "ignoreTerm": true})");
    EXPECT_EQ(push(QStringLiteral("p1"), setup(), 1s), PacketPushOutcome::failed(QStringLiteral("The push took too long")))
        << "killed after the grace";
}

TEST_F(BundledCLIPacketToolTest, TheReplyIsFoundAfterHugeProgressAndWhateverTheExitStatus)
{
    // 8388608 bytes are 8 MiB, far more than a pipe holds, so output must be read while the tool
    // is still running or both sides would wait forever. The exit status 3 doesn't matter here:
    // the reply was found, and it names a conflict.
    faults(R"({"progressBytes": 8388608, "exit": 3, "pushReply": "{\"ok\":true,\"data\":{\"conflict\":[\"tasks.md\"]}}"})");
    EXPECT_EQ(push(QStringLiteral("p1"), setup()), PacketPushOutcome{PacketPushOutcome::Conflict{}});
    // The error code decides before the message does: "unauthorized" becomes the signed-out
    // outcome and not a failure reading "Sign in".
    faults(R"({"pushReply": "{\"ok\":false,\"error\":{\"code\":\"unauthorized\",\"message\":\"Sign in\"}}"})");
    EXPECT_EQ(push(QStringLiteral("p1"), setup()), PacketPushOutcome{PacketPushOutcome::NotSignedIn{}});
}

TEST_F(BundledCLIPacketToolTest, ASearchHandsTheCodexProgramOverAndReadsTheSentCount)
{
    // The reply is a JSON string inside JSON, which is why its quotes are escaped even within the
    // raw literal.
    faults(R"({"prsReply": "{\"ok\":true,\"data\":{\"sent\":2}}"})");
    // The second argument finds the Codex program. Its path reaches the tool through the
    // environment, as the last check shows, and never appears among the arguments.
    BundledCLIPacketPullRequests searcher(setup(QStringLiteral("ada@example.com")),
                                          [] { return std::optional<QString>(QStringLiteral("/opt/codex/bin/codex")); });
    EXPECT_EQ(test::runTask(searcher.search(QStringLiteral("p1"), PacketPullRequestSearch::suggest)),
              (PacketPullRequestSearchOutcome{PacketPullRequestSearchOutcome::Done{2}}));
    const std::vector<QJsonObject> logged = runs();
    ASSERT_EQ(logged.size(), 1u);
    // The kind of search turns into an option after the packet id, here "--suggest".
    EXPECT_EQ(arguments(logged[0]), (QStringList{"--api-base", "http://127.0.0.1:3000", "--account", "ada@example.com",
                                                 "packet", "prs", "p1", "--suggest"}));
    EXPECT_EQ(logged[0].value("env").toObject().value("KELDRA_CODEX_BIN").toString(), "/opt/codex/bin/codex");

    faults(R"({"hang": true})");
    // The limit of one second applies to searches as it does to pushes, with a sentence of its
    // own.
    BundledCLIPacketPullRequests slow(setup(), {}, 1s);
    EXPECT_EQ(test::runTask(slow.search(QStringLiteral("p1"), PacketPullRequestSearch::refresh)),
              PacketPullRequestSearchOutcome::failed(QStringLiteral("The search took too long")));
}

TEST(PacketPullRequestSearchTest, TheReplyAndTheAutomaticRefresh)
{
    using Outcome = PacketPullRequestSearchOutcome;
    // A count that is missing or isn't a number, such as "3" in quotes, reads as 0 and the search
    // still succeeds. A refusal shows its message if it has one and a general sentence otherwise.
    // The output must be a single JSON object, so both a progress line in front and a bare array
    // count as no answer.
    const struct {
        QByteArray output;
        Outcome outcome;
    } cases[] = {
        {R"({"ok":true,"data":{"sent":3}})", {Outcome::Done{3}}},
        {R"({"ok":true})", {Outcome::Done{0}}},
        {R"({"ok":true,"data":{"sent":"3"}})", {Outcome::Done{0}}},
        {R"({"ok":false,"error":{"message":"No repository"}})", Outcome::failed("No repository")},
        {R"({"ok":false})", Outcome::failed("The search failed")},
        {"progress\n{\"ok\":true}", Outcome::failed("The command line tool gave no answer")},
        {"[]", Outcome::failed("The command line tool gave no answer")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome::parse(c.output), c.outcome) << c.output.constData();

    PacketPullRequest open;
    open.state = QStringLiteral("open");
    PacketPullRequest merged;
    merged.state = QStringLiteral("merged");
    const Timestamp now{std::chrono::seconds(1'750'000'000)};
    namespace search = packet_pull_request_search;
    // A call that returns true also remembers the time for that packet, so the order of these
    // calls matters. The first one sets the start at now, 299 seconds later is too soon, and 300
    // seconds is enough. One open pull request suffices, even beside a merged one.
    EXPECT_TRUE(search::shouldRefreshAutomatically("refresh-a", {merged, open}, now));
    EXPECT_FALSE(search::shouldRefreshAutomatically("refresh-a", {merged, open}, now + 299s));
    EXPECT_TRUE(search::shouldRefreshAutomatically("refresh-a", {merged, open}, now + 300s));
    EXPECT_TRUE(search::shouldRefreshAutomatically("refresh-b", {open}, now + 1s)) << "each packet on its own";
    // This packet has never been refreshed, so the answer is no because nothing is open, not
    // because of the interval.
    EXPECT_FALSE(search::shouldRefreshAutomatically("refresh-c", {merged}, now));
    EXPECT_FALSE(search::shouldRefreshAutomatically("refresh-c", {}, now));
    EXPECT_EQ(search::fromRaw("find"), PacketPullRequestSearch::find);
    // The raw words are matched with their exact case.
    EXPECT_EQ(search::fromRaw("Find"), std::nullopt);
}

} // namespace packet_tool_test
} // namespace keldra
