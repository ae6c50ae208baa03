#include "codebase/BundledCLIAccounts.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;

class BundledCLIAccountsTest : public ::testing::Test {
protected:
    // Each test gets its own copy at its own temporary path, which toolRunning() relies on to find
    // this test's processes and no others.
    void SetUp() override { ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool())); }

    QString tool() const { return bundle.filePath(QStringLiteral("keldra")); }

    void writeConfig(const QString& name, const QByteArray& text)
    {
        QFile file(config.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    std::map<QString, QString> environment() const
    {
        // Both variables point at the temporary folder, so the tool works on the files a test
        // writes and not on the user's accounts.
        return {{QStringLiteral("HOME"), config.path()}, {QStringLiteral("KELDRA_CONFIG_DIR"), config.path()},
                {QStringLiteral("KELDRA_SECRET"), QStringLiteral("never passed")}};
    }

    std::optional<QByteArray> run(QStringList arguments, std::chrono::seconds limit = 20s)
    {
        // The outer wait of 30 seconds is longer than the tool's default limit of 20, so the limit
        // under test runs out first.
        return runTask(BundledCLIAccounts::runTool(tool(), std::move(arguments), limit, environment()), 30s);
    }

    BundledCLIAccounts cli()
    {
        BundledCLIAccounts accounts;
        // The functions capture the fixture, so the returned object must not be used after the
        // test has ended.
        accounts.locate = [this] { return std::optional(tool()); };
        accounts.run = [this](QString path, QStringList arguments, std::chrono::seconds limit, std::stop_token stop) {
            return BundledCLIAccounts::runTool(std::move(path), std::move(arguments), limit, environment(), std::move(stop));
        };
        return accounts;
    }

    QStringList invocations()
    {
        QFile file(config.filePath(QStringLiteral("invocations.log")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Whether a stand-in of this test is still running.
    bool toolRunning() const
    {
        QProcess pgrep;
        // With -f pgrep compares the whole command line, so the tool is found by its path even
        // when an interpreter runs it. Exit status 0 means at least one match.
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), tool()});
        pgrep.waitForFinished();
        return pgrep.exitCode() == 0;
    }

    QTemporaryDir bundle;
    QTemporaryDir config;
};

TEST_F(BundledCLIAccountsTest, AToolPastItsLimitOrFloodingItsOutputIsEndedAndGivesNothing)
{
    // Ignoring SIGTERM means that a polite request is not enough to end the tool. The reply of
    // 5,000,000 bytes exceeds 4 MiB, which is 4,194,304. The last row does finish, yet its output
    // is still discarded.
    const struct {
        const char* name;
        QByteArray faults;
        std::chrono::seconds limit;
    } cases[] = {
        {"hangs and ignores SIGTERM", R"({"hang":true,"ignoreTerm":true})", 1s},
        {"writes over 4 MiB and ignores SIGTERM", R"({"hugeReply":5000000,"hang":true,"ignoreTerm":true})", 20s},
        {"writes over 4 MiB and then answers", R"({"hugeReply":5000000})", 20s},
    };
    for (const auto& c : cases) {
        writeConfig(QStringLiteral("faults.json"), c.faults);
        EXPECT_EQ(run({QStringLiteral("auth"), QStringLiteral("list")}, c.limit), std::nullopt) << c.name;
        EXPECT_FALSE(toolRunning()) << c.name;
    }
}

TEST_F(BundledCLIAccountsTest, SigningInKeepsTheToolsActiveAccount)
{
    writeConfig(QStringLiteral("accounts.json"), R"([{"key":"server|a","active":true}])");
    writeConfig(QStringLiteral("login-as"), "server|b");
    const BundledCLIAccounts accounts = cli();
    const auto outcome = runTask(accounts.signIn(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("server|b")), 30s);
    EXPECT_EQ(outcome.kind, BundledCLIAccounts::SignIn::signedIn);
    const QStringList ran = invocations();
    EXPECT_TRUE(ran.contains(QStringLiteral(R"(["--api-base", "http://127.0.0.1:1", "auth", "login"])"))) << ran.join(u';').toStdString();
    // Signing in makes the new account active, so the final command must switch back to the one
    // that was active before.
    EXPECT_EQ(ran.last(), QStringLiteral(R"(["auth", "switch", "server|a"])"));
    const auto listed = runTask(accounts.accounts(), 30s);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<BundledCLIAccounts::CLIAccount>{{QStringLiteral("server|a"), true},
                                                                   {QStringLiteral("server|b"), false}}));

    // The browser may end up in a different account from the one asked for. Here "server|c" signs
    // in while "server|d" was requested, and that must be reported as its own outcome.
    writeConfig(QStringLiteral("login-as"), "server|c");
    EXPECT_EQ(runTask(accounts.signIn(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("server|d")), 30s).kind,
              BundledCLIAccounts::SignIn::otherAccount);
}

TEST_F(BundledCLIAccountsTest, AStoppedSignInEndsTheToolWaitingForTheBrowser)
{
    writeConfig(QStringLiteral("accounts.json"), R"([{"key":"server|a","active":true}])");
    BundledCLIAccounts accounts = cli();
    // Copied before the member is replaced, so that the wrapper calls the original function and
    // not itself.
    const BundledCLIAccounts::Run plain = accounts.run;
    // Only the browser step hangs, so the lists around it answer.
    accounts.run = [this, plain](QString path, QStringList arguments, std::chrono::seconds limit, std::stop_token stop) {
        if (arguments.contains(QStringLiteral("login")))
            writeConfig(QStringLiteral("faults.json"), R"({"hang":true})");
        else
            QFile::remove(config.filePath(QStringLiteral("faults.json")));
        return plain(std::move(path), std::move(arguments), limit, std::move(stop));
    };
    std::stop_source stop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The stop is requested once login is in the log and the process is alive, so it lands in
        // the middle of the browser step. The file check comes first because invocations() records
        // a failure when the log is not there yet.
        if (QFile::exists(config.filePath(QStringLiteral("invocations.log"))) && invocations().join(u';').contains(u"login")
            && toolRunning()) {
            stop.request_stop();
            watch.stop();
        }
    });
    watch.start(20);
    const auto outcome =
        runTask(accounts.signIn(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("server|b"), stop.get_token()), 30s);
    // Shows that the sign-in ended because of the stop, not because it failed before the timer saw
    // it.
    EXPECT_TRUE(stop.stop_requested());
    EXPECT_EQ(outcome, (BundledCLIAccounts::SignInOutcome{BundledCLIAccounts::SignIn::failed,
                                                           QStringLiteral("The command line tool's sign-in did not finish")}));
    EXPECT_FALSE(toolRunning());

    // A command started after the stop runs to its end.
    QFile::remove(config.filePath(QStringLiteral("faults.json")));
    EXPECT_TRUE(runTask(BundledCLIAccounts::runTool(tool(), {QStringLiteral("auth"), QStringLiteral("list")}, 20s,
                                                    environment(), stop.get_token()),
                        30s));
}

TEST(BundledCLIAccountsReplies, ReadTheToolsAnswers)
{
    // An entry that is an object without a key is skipped and the others are kept.
    EXPECT_EQ(BundledCLIAccounts::parseAccounts(R"({"ok":true,"data":{"accounts":[{"key":"k","active":true},{"x":1}]}})"),
              (std::vector<BundledCLIAccounts::CLIAccount>{{QStringLiteral("k"), true}}));
    // "ok" must be a true boolean, so 1 is refused, and an entry that is not an object spoils the
    // whole list.
    for (const QByteArray& reply : {QByteArray(R"({"ok":1,"data":{"accounts":[]}})"), QByteArray(R"({"ok":true,"data":{"accounts":[1]}})"),
                                   QByteArray("nonsense")})
        EXPECT_EQ(BundledCLIAccounts::parseAccounts(reply), std::nullopt) << reply.toStdString();
    EXPECT_EQ(BundledCLIAccounts::loginProblem("nonsense"), QStringLiteral("The command line tool gave no answer"));
    EXPECT_EQ(BundledCLIAccounts::loginProblem(R"({"ok":false,"error":{"message":"Denied."}})"), QStringLiteral("Denied."));
    EXPECT_EQ(BundledCLIAccounts::loginProblem(R"({"ok":false})"), QStringLiteral("The command line tool's sign-in failed"));
    // A readable reply counts as a failure when "ok" is false; one that leaves it out is no
    // problem.
    EXPECT_EQ(BundledCLIAccounts::loginProblem(R"({"data":{}})"), std::nullopt);
    // The empty second argument adds nothing to the command, not even an empty string.
    EXPECT_EQ(BundledCLIAccounts::packetArguments(QStringLiteral("https://b"), QString(), {QStringLiteral("push")}),
              (QStringList{QStringLiteral("--api-base"), QStringLiteral("https://b"), QStringLiteral("push")}));
}

} // namespace
} // namespace keldra
