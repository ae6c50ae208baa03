/*
 * Exercises CLISignIns, which tracks the accounts the command line tool is signed in to and runs
 * one browser sign-in at a time. The fake tool keeps each started sign-in as a pending result that
 * a test settles by hand, so the state before and after the end can both be examined. Query counts
 * show whether a refresh followed.
 */
#include "codebase/CLISignIns.h"
#include "core/Error.h"
#include "support/FakeCLITool.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::FakeCLITool;
using test::runTask;

// Stands for a failure with a message for the user; the "failed" row expects that text after the
// colon.
class ToolRefused final : public Error {
public:
    QString userMessage() const override { return QStringLiteral("The browser sign-in was cancelled."); }
};

Account account(const QString& userId, const QString& name)
{
    Account made(QStringLiteral("https://example.test"), userId, userId);
    made.name = name;
    return made;
}

class CLISignInsTest : public ::testing::Test {
protected:
    // Shared with signIns, so a test can change the fake's answers after signIns has been built.
    std::shared_ptr<FakeCLITool> tool = std::make_shared<FakeCLITool>();
    CLISignIns signIns{tool};
    const Account ada = account(QStringLiteral("u1"), QStringLiteral("Ada Lovelace"));
};

TEST_F(CLISignInsTest, RefreshReadsTheToolsAccountsAndForgetsThemWhenTheQueryFails)
{
    tool->accounts = {ada.key};
    runTask(signIns.refresh());
    EXPECT_EQ(signIns.accounts(), std::set<QString>{ada.key});
    tool->queryFails = true;
    runTask(signIns.refresh());
    // No value at all, which is different from an empty set: after a failed query the accounts are
    // unknown.
    EXPECT_FALSE(signIns.accounts());

    // The failed query emptied the accounts, so they are set again to make "changes nothing"
    // visible.
    signIns.setAccounts(std::set<QString>{ada.key});
    tool->available = false;
    const int queries = tool->queries;
    runTask(signIns.refresh());
    EXPECT_EQ(signIns.accounts(), std::set<QString>{ada.key}) << "a missing tool changes nothing";
    EXPECT_EQ(tool->queries, queries);
}

TEST_F(CLISignInsTest, ASignInTellsTheUserWhereItStandsAndRefreshesAtTheEnd)
{
    struct Case {
        const char* name;
        std::function<void(SharedResult<QString>&)> settle;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"signed in to the account", [&](SharedResult<QString>& r) { r.succeed(ada.key); }, std::nullopt},
        {"signed in to another account", [](SharedResult<QString>& r) { r.succeed(QStringLiteral("other")); },
         QStringLiteral("The command line tool signed in to another account. Sign it in as Ada Lovelace to push "
                        "packets as that account.")},
        {"failed", [](SharedResult<QString>& r) { r.fail(std::make_exception_ptr(ToolRefused())); },
         QStringLiteral("The command line tool is not signed in to Ada Lovelace: The browser sign-in was cancelled.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one tool, so the refresh is recognised by the count growing by one.
        const int queries = tool->queries;
        signIns.signIn(ada);
        EXPECT_EQ(signIns.signingIn(), ada.key);
        EXPECT_EQ(signIns.message(),
                  QStringLiteral("Finish signing the command line tool in to Ada Lovelace in your browser."));
        EXPECT_TRUE(signIns.hasTask());
        c.settle(*tool->pending.back());
        // The end is handled asynchronously; the query is awaited before the message and the
        // cleared fields are read.
        EXPECT_TRUE(test::waitUntil([&] { return tool->queries == queries + 1; }));
        EXPECT_EQ(signIns.message(), c.message);
        EXPECT_FALSE(signIns.signingIn());
        EXPECT_FALSE(signIns.hasTask());
    }
}

TEST_F(CLISignInsTest, ACancelledOrReplacedSignInLeavesNoTrace)
{
    const Account grace = account(QStringLiteral("u2"), QStringLiteral("Grace Hopper"));
    signIns.signIn(ada);
    signIns.signIn(grace);
    // If this end were heard, it would leave the message about another account and start a
    // refresh; the count of 0 rules out the refresh.
    tool->pending.front()->succeed(QStringLiteral("other"));
    EXPECT_EQ(signIns.signingIn(), grace.key) << "the replaced sign-in's end is ignored";
    EXPECT_EQ(tool->queries, 0);

    signIns.cancelTask();
    tool->pending.back()->succeed(grace.key);
    EXPECT_FALSE(signIns.hasTask());
    EXPECT_EQ(signIns.signingIn(), grace.key) << "cancelling leaves the fields to the caller";
    EXPECT_EQ(tool->queries, 0);

    tool->available = false;
    // Cancelling left Grace's key in place, so it is cleared by hand; otherwise the next check
    // could not tell whether signIn had set anything.
    signIns.setSigningIn(std::nullopt);
    signIns.signIn(ada);
    EXPECT_FALSE(signIns.signingIn()) << "no tool, no sign-in";
    // Ada's first sign-in and Grace's; the one without a tool was not started.
    EXPECT_EQ(tool->signIns.size(), 2u);
}

} // namespace
} // namespace keldra
