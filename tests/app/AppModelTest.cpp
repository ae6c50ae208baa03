/*
 * Drives AppModel through start, sign-in, account changes and sign-out, and checks after each step
 * that the services tied to an account follow it. Calls that can be awaited go through runTask,
 * and waitUntil covers effects that arrive later in the background. Several of the checked
 * services are shared by the whole process, so tests that set them by hand also put them back.
 */
#include "support/ActiveDesign.h"
#include "support/AppModelFixture.h"

#include "app/AccountState.h"
#include "app/AppDependencies.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/DeviceTimeZoneReporter.h"
#include "app/MacViewEnvironment.h"
#include "audio/AudioChunkProcessor.h"
#include "auth/LocalWork.h"
#include "codebase/ManagedCodebaseService.h"
#include "imports/ImportCoordinator.h"
#include "codebase/CodebaseDesignController.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellService.h"
#include "notebooks/TrackedSessionsAPI.h"
#include "devserver/NotebookRunRoutes.h"
#include "storage/AppDatabase.h"
#include "storage/ContentDigest.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

class AppModelTest : public AppModelFixture {};

TEST_F(AppModelTest, StartsOnceAndNotAtAllInATestRun)
{
    // Being set is what counts: even with an empty value the variable keeps start() from building
    // the services.
    qputenv("KELDRA_TESTING", "");
    runTask(model->start());
    EXPECT_FALSE(model->hasStarted());
    EXPECT_FALSE(model->deps().has_value());

    // The refused start left hasStarted() false, so it does not use up the one real start.
    qunsetenv("KELDRA_TESTING");
    runTask(model->start());
    ASSERT_TRUE(model->deps().has_value());
    // Getting the same client after a further start shows that the services were not built twice.
    // A second set would leave earlier holders with clients the model no longer uses.
    const auto client = model->deps()->apiClient();
    runTask(model->start());
    EXPECT_TRUE(model->hasStarted());
    EXPECT_EQ(model->deps()->apiClient(), client);
    EXPECT_FALSE(auth().isLoading());
}

// A refresh still reading the keychain when the model goes ends no session: the model it would
// end is gone with it. The store reads a service it has not read before, as after a switch.
TEST_F(AppModelTest, ARefreshThatOutlivesTheModelEndsNoSession)
{
    runTask(model->start());
    runTask(store->setService(uniqueService()));
    bool failed = false;
    // The provider and the flag are parameters and not captures, because the lambda is a temporary
    // that is gone after this statement while parameters live in the coroutine's frame. The shared
    // pointer also keeps the provider alive once the model is destroyed. The exception is caught
    // inside, since nothing awaits this task.
    [](std::shared_ptr<OAuthTokenProvider> provider, bool& failed) -> QCoro::Task<void> {
        try {
            co_await provider->refreshAfterUnauthorized();
        } catch (const std::exception&) {
            failed = true;
        }
    }(model->deps()->tokenProvider(), failed);
    model->deps()->deactivate();
    model.reset();
    EXPECT_TRUE(waitUntil([&] { return failed; })) << "signed out, the refresh fails";
}

// The window copies the environment when it opens, which may be before start() builds the services:
// every copy reads them when used.
TEST_F(AppModelTest, TheViewEnvironmentHandsOutTheStatePartsAndReadsTheServicesWhenUsed)
{
    const MacViewEnvironment env = model->viewEnvironment();
    // Comparing addresses shows that the environment refers to the model's own state parts and
    // holds no copies, so a change made through either side is seen by both.
    EXPECT_EQ(&env.navigation, &model->appState().navigation());
    EXPECT_EQ(&env.account, &model->appState().account());
    EXPECT_EQ(env.apiClient(), nullptr);
    EXPECT_EQ(env.shapeSyncManager(), nullptr);
    EXPECT_EQ(env.assetsService(), nullptr);
    EXPECT_EQ(env.tasksService(), nullptr);

    runTask(model->start());
    ASSERT_TRUE(model->deps());
    const AppDependencies& deps = *model->deps();
    EXPECT_EQ(env.apiClient(), deps.apiClient());
    EXPECT_EQ(env.shapeSyncManager(), deps.shapeSyncManager());
    EXPECT_EQ(env.assetsService(), deps.assetsService().get());
    EXPECT_EQ(env.tasksService(), deps.tasksService().get());
}

TEST_F(AppModelTest, SignInActivatesTheAccount)
{
    runTask(model->start());
    // The setup file is found by user ID and server address together, so both must match the
    // account that signs in below. It has to exist before the sign-in, because activation is what
    // loads it; the check for numpy proves that this file was read.
    const QString setupFile = NotebookSetupStore::setupFileURL(CodebaseServiceScope{QStringLiteral("demo-user"), server->baseURL().c_str()});
    QDir().mkpath(QFileInfo(setupFile).absolutePath());
    QFile written(setupFile);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(R"({"folders":[],"packages":["numpy"],"hosts":[],"tunnels":[]})");
    // Closing flushes the buffered text to disk before the store reads the file.
    written.close();

    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const Account account = *auth().accountList().activeAccount();
    const AppDependencies& deps = *model->deps();
    EXPECT_EQ(model->appState().account().assetsService(), deps.assetsService().get());
    EXPECT_EQ(model->appState().account().tasksService(), deps.tasksService().get());
    ASSERT_TRUE(model->codebaseController()->scope());
    EXPECT_EQ(model->codebaseController()->scope()->userID, account.userId);
    EXPECT_EQ(NotebookSetupStore::shared().setup().packages, QStringList{"numpy"});
    ASSERT_TRUE(NotebookSetupStore::shared().scope());
    EXPECT_EQ(NotebookSetupStore::shared().scope()->userID, account.userId);

    ASSERT_TRUE(deps.isActive());
    EXPECT_TRUE(databaseExists(account));
    EXPECT_EQ(AudioChunkProcessor::accountKey(), account.key);
    // The imports know the account by the SHA-256 of its key, while the audio processor holds the
    // key itself.
    EXPECT_EQ(model->imports().accountKey(), sha256Hex(account.key));
    ASSERT_TRUE(ManagedCodebaseService::shared().scope());
    EXPECT_EQ(ManagedCodebaseService::shared().scope()->userID, account.userId);
    // The report goes out in the background after sign-in, hence the wait. The count is taken
    // after it, so a second report that had already arrived would fail the test.
    ASSERT_TRUE(waitUntil([&] { return !server->requests("PATCH", DeviceTimeZoneReporter::path).empty(); }));
    const auto reports = server->requests("PATCH", DeviceTimeZoneReporter::path);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(reports.front().body).at("timeZone"), "America/New_York");

    // A second activation without a deactivation keeps the open database and starts nothing.
    const auto database = deps.shapeSyncManager()->database();
    deps.activate(account);
    EXPECT_EQ(deps.shapeSyncManager()->database(), database);
}

// A killed program leaves its kernel sessions open at the backend: the next launch ends them as
// crashed once an account can send, rather than forgetting them while it cannot.
// The tests' program carries no runtime: the sessions a killed program left open stay on record
// for a build that has one (which ends them as crashed at sign-in, as the notebook tests show).
TEST_F(AppModelTest, SessionsLeftOpenByAKilledProgramWaitForABuildWithARuntime)
{
    // The service is the program's one: it must not keep this test's defaults past the test.
    SandcellService::shared().setDefaults(defaults);
    // A guard and not a last line, because a failed ASSERT returns from the test early.
    const auto forget = qScopeGuard([] { SandcellService::shared().resetDefaults(); });
    // Session s-left of notebook nb-left is on record before start(), so both the start and the
    // sign-in get the chance to act on it. Neither may send a request for it or drop it.
    defaults.setStringMap(QStringLiteral("keldra_notebook_open_sessions"), {{"s-left", "nb-left"}});
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    EXPECT_TRUE(server->requests("POST", "/api/private/mobile/notebooks/nb-left/session").empty());
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults), (std::map<QString, QString>{{"s-left", "nb-left"}}));
}

// A path that skipped the deactivation (a new session that ended at once and fell back to the
// first account) left the other account's database open, and its sync wrote into it.
TEST_F(AppModelTest, AnActivationForAnotherAccountOpensThatAccountsDatabase)
{
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    // The true keeps the first account in the list, so both at(0) and at(1) exist below.
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    const Account first = auth().accountList().accounts.at(0);
    const Account second = auth().accountList().accounts.at(1);
    const AppDependencies& deps = *model->deps();
    // Reads the folder from the path of the database that is open now, so it tells which account's
    // data would be written.
    const auto folderOf = [&] { return QFileInfo(deps.shapeSyncManager()->database()->dbQueue()->path()).dir(); };
    // The accounts are activated in the order first, second, second with no deactivation between
    // them. This covers a change of account while a database is open, and then a repeat.
    for (const Account& account : {first, second, second}) {
        SCOPED_TRACE(account.userId.toStdString());
        deps.activate(account);
        ASSERT_TRUE(deps.isActive());
        EXPECT_TRUE(folderOf().absolutePath().endsWith(account.databaseFolder));
        EXPECT_EQ(AudioChunkProcessor::accountKey(), account.key);
    }
    const auto database = deps.shapeSyncManager()->database();
    deps.activate(second);
    EXPECT_EQ(deps.shapeSyncManager()->database(), database) << "the same account keeps its open database";
}

TEST_F(AppModelTest, SignOutRemovesOnlyWhatItIsAskedTo)
{
    // withAccount picks between leaveAccount(first, forget) and resetToSignedOut(). The latter
    // takes no flag, so forget plays no part in the row without an account.
    struct Case {
        const char* name;
        bool withAccount;
        bool forget;
        bool firstKept;
        bool secondKept;
    };
    const Case cases[] = {
        {"forget one account", true, true, false, true},
        {"forget every account", false, true, false, false},
        {"keep the data", true, false, true, true},
    };
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    const Account first = auth().accountList().accounts.at(0);
    const Account second = auth().accountList().accounts.at(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Activating an account creates its database again if an earlier row removed it. Without
        // this the last row, which expects both to be kept, would start with neither.
        for (const Account& account : {first, second}) {
            model->deps()->activate(account);
            model->deps()->deactivate();
        }
        // The second account is the active one while the first is left. The first row therefore
        // shows that the active account's session ends too, yet its database stays.
        model->deps()->activate(second);
        if (c.withAccount)
            runTask(auth().leaveAccount(first, c.forget));
        else
            runTask(auth().resetToSignedOut());
        // The session ends in each row, whether or not data is removed, so none of these services
        // may still point at an account.
        EXPECT_FALSE(model->deps()->isActive());
        EXPECT_EQ(AudioChunkProcessor::accountKey(), std::nullopt);
        EXPECT_EQ(model->imports().accountKey(), std::nullopt);
        EXPECT_EQ(model->codebaseController()->scope(), std::nullopt);
        EXPECT_EQ(NotebookSetupStore::shared().scope(), std::nullopt);
        EXPECT_EQ(databaseExists(first), c.firstKept);
        EXPECT_EQ(databaseExists(second), c.secondKept);
    }
}

TEST_F(AppModelTest, SwitchGuardGivesTheFirstBlockingReason)
{
    runTask(model->start());
    const QString codebase = QStringLiteral("Switching accounts waits for the codebase investigation running on this computer.");
    const QString notebook = QStringLiteral(
        "Switching accounts waits for Python running a notebook on this computer. Stop it from the notebook to switch now.");
    const QString recording = QStringLiteral("Switching accounts waits for your recording to end.");
    struct Case {
        bool recording;
        bool codebase;
        bool notebook;
        std::optional<QString> reason;
    };
    // A recording comes before a codebase investigation, and that before a notebook. With all
    // three running the recording is named; without it the codebase is, and the notebook only when
    // it is alone.
    const Case cases[] = {
        {false, false, false, std::nullopt}, {true, true, true, recording}, {false, true, true, codebase},
        {false, false, true, notebook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.value_or(QStringLiteral("none")).toStdString());
        // The lease stands for a running recording. It is ended within the row, since a leftover
        // one would outrank the reasons expected in the rows after it.
        const auto lease = c.recording ? LocalWork::shared().begin(LocalWork::Kind::recording) : nullptr;
        test::setActiveDesign(c.codebase);
        SandcellService::shared().setStarting(c.notebook ? QSet<QString>{QStringLiteral("nb")} : QSet<QString>{});
        EXPECT_EQ(AppModel::accountSwitchBlockReason(), c.reason);
        // The account state has to agree with the model: switching is allowed exactly when there
        // is no reason against it.
        EXPECT_EQ(auth().canSwitchAccounts(), !c.reason);
        if (lease)
            LocalWork::shared().end(lease);
    }
    // The last row leaves nb marked as starting in the shared service, which would block switching
    // in later tests.
    test::setActiveDesign(false);
    SandcellService::shared().setStarting({});
}

TEST_F(AppModelTest, AnAuthFailureEndsTheSession)
{
    runTask(model->start());
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    runTask(model->deps()->tokenProvider()->signalAuthFailure());
    // The signal may return before the session has ended, so the sign-out is waited for and the
    // services are checked after it.
    EXPECT_TRUE(waitUntil([&] { return !auth().isAuthenticated(); }));
    EXPECT_FALSE(model->deps()->isActive());
}

} // namespace
} // namespace keldra::test
