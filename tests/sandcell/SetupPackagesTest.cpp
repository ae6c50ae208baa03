/*
 * Covers the package check from both ends: first the text going in and out, then a real kernel.
 * SetupPackages::code builds Python source with the requirements embedded as JSON, the kernel
 * prints a marked line, and reportIn parses that line into a Report. The fixture builds a venv,
 * starts a bridge on its Python and connects a channel, in that order, and check() sends one run
 * through it. The kernel test shares one kernel across its runs, so what one run leaves in the
 * globals is visible to the next.
 */
#include "GuestBridge.h"
#include "support/RunTask.h"

#include <sandcell/KernelChannel.h>
#include <sandcell/SetupPackages.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace sandcell {
namespace {

using keldra::test::runTask;
using Report = SetupPackages::Report;

TEST(SetupPackagesTest, ReadsTheLastMarkedLine)
{
    const char* const whole = R"(KELDRA_SETUP {"missing":["a"],"installed":[],"error":null,"extras":["z"]})";
    EXPECT_EQ(SetupPackages::reportIn(QString("noise\n") + whole + "\n"), (Report{{"a"}, {}, std::nullopt, {"z"}}));
    // Both lines are well formed, and the later one wins: the result holds its error "e" and none
    // of the first line's "a" or "z".
    EXPECT_EQ(SetupPackages::reportIn(QString(whole) + "\nKELDRA_SETUP {\"missing\":[],\"installed\":[],\"error\":\"e\",\"extras\":[]}"),
              (Report{{}, {}, QStringLiteral("e"), {}}));
    // The fourth text has a good line followed by a bad one whose missing list holds a number. The
    // result is still nullopt, so there is no falling back to an earlier line. The last text is
    // cut inside its JSON, as when output ends early.
    const QString unread[] = {
        "", "KELDRA_SETUP", "KELDRA_SETUP {\"missing\":[],\"installed\":[],\"error\":null}",
        QString(whole) + "\nKELDRA_SETUP {\"missing\":[1],\"installed\":[],\"extras\":[]}",
        QString(whole).chopped(10),
    };
    for (const QString& printed : unread)
        EXPECT_EQ(SetupPackages::reportIn(printed), std::nullopt) << printed.toStdString();

    // The requirements arrive as data, whatever they hold.
    const QString code = SetupPackages::code({"a'); import os; ('", "b\"\\"}, false);
    EXPECT_TRUE(code.contains(R"(__keldra_setup(__import__('json').loads("[\"a'); import os; ('\",\"b\\\"\\\\\"]"), False))"))
        << code.toStdString();
    // The helper deletes itself as the last statement, so it stays defined when the code stops
    // before that; the kernel test relies on this.
    EXPECT_TRUE(code.endsWith("\ndel __keldra_setup\n"));
}

constexpr auto setupTaskLimit = std::chrono::seconds(120);

// A kernel in a venv over Debian's Python whose pip may not reach any index.
class SetupPackagesKernelTest : public ::testing::Test {
protected:
    // A failed assertion here returns at once, and gtest then skips the test body, so the body can
    // use channel without checking how far the setup came.
    void SetUp() override
    {
        const QString environment = folder.filePath(QStringLiteral("env"));
        QProcess venv;
        // System site packages let the venv see the ipykernel and pip of the system Python, which
        // is why it can be made without a pip of its own.
        venv.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("venv"),
                                                         QStringLiteral("--system-site-packages"),
                                                         QStringLiteral("--without-pip"), environment});
        ASSERT_TRUE(venv.waitForFinished(60000) && venv.exitCode() == 0);
        // A child process takes its environment when it starts, so the variables are set just
        // around the bridge's construction and unset again to keep them from later tests in this
        // process.
        qputenv("PIP_NO_INDEX", "1");
        qputenv("PIP_DISABLE_PIP_VERSION_CHECK", "1");
        bridge.emplace(environment + QStringLiteral("/bin/python"));
        qunsetenv("PIP_NO_INDEX");
        qunsetenv("PIP_DISABLE_PIP_VERSION_CHECK");
        channel = runTask(bridge->connect(), std::chrono::seconds(90));
    }
    // Gives nullopt when the run yields no report, which differs from a report whose error is set.
    std::optional<Report> check(std::vector<QString> requirements, bool install)
    {
        return runTask(SetupPackages::run(channel, std::move(requirements), install), setupTaskLimit);
    }
    static bool lists(const std::vector<QString>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), QString::fromLatin1(name)) != names.end();
    }

    // Members are destroyed in reverse order: the channel goes first, then the bridge, and the
    // folder with the venv last, so the Python files outlive what runs from them.
    QTemporaryDir folder;
    std::optional<test::GuestBridge> bridge;
    std::shared_ptr<KernelChannel> channel;
};

TEST_F(SetupPackagesKernelTest, ChecksInstallsAndListsExtras)
{
    // "Jupyter.Client" must match the installed jupyter-client, as Python package names compare
    // without regard to case or to dot against hyphen. "pip>=1.0" tests a version bound, and the
    // third name exists nowhere.
    const std::vector<QString> wanted{"Jupyter.Client", "pip>=1.0", "keldra-absent-package==1.0", "ipykernel"};
    const std::optional<Report> checked = check(wanted, false);
    ASSERT_TRUE(checked);
    // A missing requirement comes back as it was written, version included, not as a bare name.
    EXPECT_EQ(checked->missing, std::vector<QString>{"keldra-absent-package==1.0"});
    EXPECT_TRUE(checked->installed.empty());
    EXPECT_EQ(checked->error, std::nullopt);
    // Dependencies of what is wanted are not extras; base packages never are.
    EXPECT_FALSE(lists(checked->extras, "pyzmq"));
    EXPECT_FALSE(lists(checked->extras, "jupyter-client"));
    EXPECT_TRUE(std::is_sorted(checked->extras.begin(), checked->extras.end()));

    // With nothing wanted, pyzmq is no longer a dependency of anything wanted and turns into an
    // extra, while pip stays out of the list as a base package.
    const std::optional<Report> nothingWanted = check({}, true);
    ASSERT_TRUE(nothingWanted);
    EXPECT_TRUE(nothingWanted->missing.empty());
    EXPECT_TRUE(lists(nothingWanted->extras, "pyzmq"));
    EXPECT_FALSE(lists(nothingWanted->extras, "pip"));

    // The same list with install on makes pip try the absent package, which must fail without an
    // index. The failure arrives inside the report: the package stays missing, the error names it,
    // and the extras are as before.
    const std::optional<Report> failed = check(wanted, true);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->missing, std::vector<QString>{"keldra-absent-package==1.0"});
    EXPECT_TRUE(failed->installed.empty());
    ASSERT_TRUE(failed->error);
    EXPECT_TRUE(failed->error->contains("keldra-absent-package")) << failed->error->toStdString();
    EXPECT_LE(failed->error->size(), 2000);
    EXPECT_EQ(failed->extras, checked->extras);

    // A malformed requirement ends the code before its closing del, so there is no report and the
    // next line finds the helper still defined. The valid check after it runs to the end and
    // removes the helper.
    EXPECT_EQ(check({"not a requirement !"}, false), std::nullopt);
    const KernelChannel::Outcome left = runTask(channel->execute("print('__keldra_setup' in globals())", true), setupTaskLimit);
    ASSERT_FALSE(left.outputs.rows().empty());
    EXPECT_EQ(left.outputs.rows()[0].text, "True\n");
    EXPECT_EQ(check({"ipykernel"}, false)->missing, std::vector<QString>{});
    const KernelChannel::Outcome removed = runTask(channel->execute("print('__keldra_setup' in globals())", true), setupTaskLimit);
    EXPECT_EQ(removed.outputs.rows().at(0).text, "False\n");
}

} // namespace
} // namespace sandcell
