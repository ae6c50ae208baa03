#include "api/catalog/WorkerEndpoints.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/ServiceEnvironment.h"
#include "codebase/ServiceLauncher.h"
#include "core/JsonFwd.h"
#include "core/ServerEnvironment.h"
#include "launch/OwnedCodebaseService.h"
#include "launch/UpdateReadiness.h"
#include "support/GitCheckout.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;
using ServicePhase = ManagedCodebaseService::Phase;
using StopOutcome = ManagedCodebaseService::StopOutcome;
using Case = CodebaseServiceError::Case;

// Launches processes for real and counts the launches.
class CountingLauncher final : public ServiceLauncher {
public:
    std::shared_ptr<ServiceChannel> launch(const QString& executable, const QStringList& arguments,
                                           const std::map<QString, QString>& environment) override
    {
        // Counted before the process is launched, so an attempt that ends in an exception counts
        // as well.
        ++launches;
        // Overwritten by each launch, so a test sees the environment of the latest one.
        lastEnvironment = environment;
        return ProcessServiceLauncher().launch(executable, arguments, environment);
    }
    int launches = 0;
    std::map<QString, QString> lastEnvironment;
};

// The two scopes share an origin and differ in the user alone, so going from one to the other
// tests a change of user and not of server.
const CodebaseServiceScope alice{QStringLiteral("alice"), QStringLiteral("http://127.0.0.1")};
const CodebaseServiceScope bob{QStringLiteral("bob"), QStringLiteral("http://127.0.0.1")};

// Services built here keep a raw pointer to work and a callback that captures the fixture, so they
// must not outlive it. The tests hold them in local variables, which are gone before the fixture's
// members are destroyed.
class ManagedCodebaseServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool()));
        scenario("{}");
    }

    QString tool() const { return bundle.filePath(QStringLiteral("keldra")); }

    // Replaces the whole scenario. The file is closed when the function returns, so the text is on
    // disk before a tool launched afterwards can look for it. Tests therefore call this ahead of
    // started().
    void scenario(const QByteArray& text)
    {
        QFile file(bundle.filePath(QStringLiteral("keldra-scenario.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    std::unique_ptr<ManagedCodebaseService> make(std::optional<QString> version = std::nullopt)
    {
        ManagedCodebaseService::Setup setup;
        setup.locateCLI = [this, version]() -> std::optional<BundledCLI> {
            // Read when the service asks for the tool, not when the service is built, so a test
            // can take the tool away or bring it back by setting the field.
            if (!toolPresent)
                return std::nullopt;
            return BundledCLI{tool(), version, std::nullopt, std::nullopt};
        };
        setup.launcher = launcher;
        setup.applicationSupport = support.path();
        setup.work = &work;
        // The grace period is copied here, so changing the field has no effect on a service that
        // already exists.
        setup.timing = {.gracefulStop = gracefulStop, .heartbeat = 60s, .handshake = 10s, .request = 10s};
        setup.appVersion = QStringLiteral("1.0");
        // One name of each sort: HOME is handed on as it is, PATH is replaced by the fixed search
        // path, and KELDRA_SECRET is dropped. The first test compares the whole launched map, so
        // an additional variable would fail it.
        setup.parentEnvironment = {{QStringLiteral("HOME"), QStringLiteral("/home/u")},
                                   {QStringLiteral("PATH"), QStringLiteral("/opt/evil")},
                                   {QStringLiteral("KELDRA_SECRET"), QStringLiteral("x")}};
        return std::make_unique<ManagedCodebaseService>(std::move(setup));
    }

    // Binds before starting, because a service without a user refuses to run. A start that is
    // refused does not throw here: the reason is left in problem(), so callers must check the
    // phase, and tests of failing starts can use this helper too.
    std::unique_ptr<ManagedCodebaseService> started(std::optional<QString> version = std::nullopt)
    {
        auto service = make(std::move(version));
        runTask(service->bind(alice, transport, ServiceCommandStopReason::accountChange));
        runTask(service->start());
        return service;
    }

    QTemporaryDir bundle;
    QTemporaryDir support;
    // Holds the leases that services take; update readiness is given the same object, which is how
    // it and a service see each other's work.
    LocalWork work;
    test::TestBackend backend;
    // Built from the backend's client, so it has to be declared after backend: members are
    // initialised in order of declaration.
    std::shared_ptr<const WorkerRelayTransport> transport = std::make_shared<WorkerEndpoints>(backend.sharedClient());
    std::shared_ptr<CountingLauncher> launcher = std::make_shared<CountingLauncher>();
    std::chrono::milliseconds gracefulStop = 10s;
    bool toolPresent = true;
};

// Both starts are requested before either is waited for, so the second has to join the first. A
// second launch would show as a count of 2.
TEST_F(ManagedCodebaseServiceTest, StartsOnceForCallersAtTheSameTimeAndStops)
{
    auto service = make();
    runTask(service->bind(alice, transport, ServiceCommandStopReason::accountChange));
    auto first = service->start();
    auto second = service->start();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(service->phase(), ServicePhase::running);
    EXPECT_EQ(launcher->launches, 1);
    EXPECT_EQ(service->problem(), std::nullopt);
    // The tool gets the allowed names and the fixed search path, nothing else.
    const std::map<QString, QString> environment{{QStringLiteral("HOME"), QStringLiteral("/home/u")},
                                                 {QStringLiteral("PATH"), QString::fromLatin1(toolSearchPath)}};
    EXPECT_EQ(launcher->lastEnvironment, environment);

    EXPECT_EQ(runTask(service->stop(ServiceCommandStopReason::user, false)), StopOutcome::stopped);
    EXPECT_EQ(service->phase(), ServicePhase::stopped);
    // Stopping again is no error, but the outcome tells the caller that there was nothing left to
    // stop.
    EXPECT_EQ(runTask(service->stop(ServiceCommandStopReason::user, false)), StopOutcome::notRunning);
}

// Goes through four causes: no user, no tool, a wrong version and a tool that refuses.
// ensureRunning() throws the cause, whereas start() returns normally; either way problem() keeps
// it for display.
TEST_F(ManagedCodebaseServiceTest, ReportsWhyItCannotStart)
{
    auto unbound = make();
    EXPECT_THROW(runTask(unbound->ensureRunning()), CodebaseServiceError);
    EXPECT_EQ(unbound->problem(), CodebaseServiceError(Case::signedOut));

    toolPresent = false;
    auto toolless = make();
    runTask(toolless->bind(alice, transport, ServiceCommandStopReason::accountChange));
    runTask(toolless->start());
    EXPECT_EQ(toolless->problem()->userMessage(), QStringLiteral("This copy of Keldra does not include its codebase tool."));

    toolPresent = true;
    auto mismatched = started(QStringLiteral("1.2.3"));
    EXPECT_EQ(mismatched->phase(), ServicePhase::stopped);
    EXPECT_EQ(mismatched->problem()->userMessage(),
              QStringLiteral("Keldra's codebase tool does not match this app: the app expects 1.2.3 but the tool is 0.0-standin"));

    scenario(R"({"hello":"error"})");
    auto refused = started();
    EXPECT_EQ(refused->phase(), ServicePhase::stopped);
    EXPECT_EQ(refused->problem()->userMessage(),
              QStringLiteral("Keldra could not start its codebase tool: The codebase tool did not start."));
}

// The true passed to stop() is what makes the stop hold. From then on ensureRunning() throws until
// clearManualStop() is called, whereas the stops elsewhere in these tests pass false.
TEST_F(ManagedCodebaseServiceTest, AManualStopHoldsUntilTheUserStartsAgain)
{
    auto service = started();
    EXPECT_EQ(runTask(service->stop(ServiceCommandStopReason::user, true)), StopOutcome::stopped);
    // Caught by hand because the case matters and not just the type. An exception of another type
    // passes through the handler and fails the test.
    try {
        runTask(service->ensureRunning());
        ADD_FAILURE() << "started after a manual stop";
    } catch (const CodebaseServiceError& error) {
        EXPECT_EQ(error.which(), Case::stoppedByUser);
    }
    // Still one launch, so the refusal came before a process was created.
    EXPECT_EQ(launcher->launches, 1);
    service->clearManualStop();
    runTask(service->ensureRunning());
    EXPECT_EQ(service->phase(), ServicePhase::running);
}

// The generation counts bindings that changed something: the first bind makes it 1, binding alice
// again leaves it at 1 and the tool running, and bob makes it 2 and stops the tool.
TEST_F(ManagedCodebaseServiceTest, BindingAnotherUserStopsTheToolButTheSameUserKeepsIt)
{
    auto service = started();
    runTask(service->bind(alice, transport, ServiceCommandStopReason::accountChange));
    EXPECT_EQ(service->phase(), ServicePhase::running);
    EXPECT_EQ(service->generation(), 1);
    runTask(service->bind(bob, transport, ServiceCommandStopReason::accountChange));
    EXPECT_EQ(service->phase(), ServicePhase::stopped);
    EXPECT_EQ(service->generation(), 2);
    // A stop caused by a change of user is intended, so it leaves no problem behind, unlike an
    // exit the service did not ask for.
    EXPECT_EQ(service->problem(), std::nullopt);
}

TEST_F(ManagedCodebaseServiceTest, AToolThatWillNotStopHasItsWorkEndedBeforeAnotherUserIsBound)
{
    scenario(R"({"deafToStop":true})");
    // Shortened before started() copies it, so that the stop below gives up after 300 ms instead
    // of ten seconds.
    gracefulStop = 300ms;
    auto service = started();
    ASSERT_EQ(service->phase(), ServicePhase::running);
    // When the grace period runs out the process is still alive, so the phase stays at stopping
    // and must not claim stopped. It is the following bind that has to end the process.
    EXPECT_EQ(runTask(service->stop(ServiceCommandStopReason::user, false)), StopOutcome::didNotStop);
    EXPECT_EQ(service->phase(), ServicePhase::stopping);

    runTask(service->bind(bob, transport, ServiceCommandStopReason::accountChange));
    // The old tool's relay would now sign as bob: it is gone before bob's scope is taken.
    EXPECT_EQ(service->phase(), ServicePhase::stopped);
    EXPECT_EQ(service->scope(), bob);
    // bob is bound but no tool runs for him yet, and a bare request throws instead of starting
    // one.
    EXPECT_THROW(runTask(service->request(ServiceCommand{ServiceCommandStatus{}})), CodebaseServiceError);
}

TEST_F(ManagedCodebaseServiceTest, EndingItsWorkLetsTheToolExitAtTheEndOfItsInput)
{
    const QString log = bundle.filePath(QStringLiteral("tool.log"));
    scenario(R"({"lingerAfterInput":0.3,"log":")" + log.toUtf8() + "\"}");
    auto service = started();
    ASSERT_EQ(service->phase(), ServicePhase::running);
    runTask(service->endWork());
    EXPECT_EQ(service->phase(), ServicePhase::stopped);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the tool was killed before it could exit";
    EXPECT_TRUE(file.readAll().contains("exited at the end of its input"));
}

// The prepared design holds a lease in work, which is also what readiness looks at. Getting ready
// has to drain the service, stop the tool and end that lease, or the install would go on waiting
// for it.
TEST_F(ManagedCodebaseServiceTest, AnUpdateDrainsTheServiceStopsItAndEndsItsLeases)
{
    const QString log = bundle.filePath(QStringLiteral("tool.log"));
    scenario(R"({"fakePrepare":true,"log":")" + log.toUtf8() + "\"}");
    auto service = started();
    runTask(service->prepare(QUuid::createUuid(), SessionSummaryPurpose::draft, bundle.path(), std::nullopt, QStringLiteral("Desk")));
    ASSERT_FALSE(work.active().empty());
    UpdateReadiness readiness(work);
    OwnedCodebaseService owned(*service);
    readiness.registerService(owned);
    EXPECT_EQ(runTask(readiness.prepareForInstall()), ReadinessOutcome::ready());
    EXPECT_TRUE(service->isDraining());
    EXPECT_EQ(service->phase(), ServicePhase::stopped);
    EXPECT_TRUE(work.active().empty());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The log holds the reason sent with the stop, so this tells a stop for an update from any
    // other.
    EXPECT_TRUE(file.readAll().contains("stop update"));
}

// The program's own supervisor: drained by the program's update readiness, and bound again when
// the server it works for is no longer the one the program talks to.
TEST(ManagedCodebaseServiceSharedTest, IsDrainedForUpdatesAndFollowsTheServer)
{
    // This instance lives as long as the process, so whatever the test changes must be undone:
    // cancel() lifts the draining, and the last bind leaves it without a scope.
    ManagedCodebaseService& service = ManagedCodebaseService::shared();
    EXPECT_EQ(runTask(UpdateReadiness::shared().prepareForInstall()), ReadinessOutcome::ready());
    EXPECT_TRUE(service.isDraining());
    UpdateReadiness::shared().cancel();
    EXPECT_FALSE(service.isDraining());

    // Bound to a server other than the current one, so that the refresh has something to correct.
    runTask(service.bind(CodebaseServiceScope{QStringLiteral("alice"), QStringLiteral("https://elsewhere.example")},
                         nullptr, ServiceCommandStopReason::accountChange));
    const qint64 generation = service.generation();
    // The first refresh finds another origin and binds again, which raises the generation by one.
    // The second finds the origin equal and leaves the generation alone.
    runTask(service.refreshOrigin());
    ASSERT_TRUE(service.scope());
    EXPECT_EQ(service.scope()->origin, normalizedServer(server_environment::currentBaseURL().toString()));
    EXPECT_EQ(service.generation(), generation + 1);
    runTask(service.refreshOrigin());
    EXPECT_EQ(service.generation(), generation + 1) << "the same server binds nothing again";
    runTask(service.bind(std::nullopt, nullptr, ServiceCommandStopReason::signOut));
}

TEST_F(ManagedCodebaseServiceTest, FollowsTheToolsMessages)
{
    QByteArray events = "[";
    for (int i = 0; i < 51; ++i)
        events += QByteArray(R"({"type":"diagnostic","line":"line )") + QByteArray::number(i) + "\"},";
    // Execution a2 has the same pid as a1 and takes its place, now with a process group. a3 ends a
    // pid that was not listed and changes nothing. b1 has braces and b2 two digits too many, so
    // both are ignored. a4 has the same design in capitals but its own pid, so it is added,
    // leaving a2 and a4.
    events += R"({"type":"execution","designId":"6f1c2d4e-0000-4000-8000-000000000001","attemptId":"a1","phase":"started","pid":4242},)"
              R"({"type":"execution","designId":"6f1c2d4e-0000-4000-8000-000000000001","attemptId":"a2","phase":"started","pid":4242,"processGroup":4242},)"
              R"({"type":"execution","designId":"6f1c2d4e-0000-4000-8000-000000000001","attemptId":"a3","phase":"ended","pid":99},)"
              // A design id is read only in its plain form, of either case.
              R"({"type":"execution","designId":"{6f1c2d4e-0000-4000-8000-000000000001}","attemptId":"b1","phase":"started","pid":5151},)"
              R"({"type":"execution","designId":"6f1c2d4e-0000-4000-8000-00000000000100","attemptId":"b2","phase":"started","pid":5252},)"
              R"({"type":"execution","designId":"6F1C2D4E-0000-4000-8000-000000000001","attemptId":"a4","phase":"started","pid":6060},)"
              R"({"type":"recovered","entries":[{"investigationId":"investigation-1","attemptId":"a","outcomeKnown":false}]}])";
    scenario(R"({"events":)" + events + "}");
    auto service = started();
    // The recovered message is the last one in the list, so once it has been counted the messages
    // before it have been handled and can be checked without further waiting.
    ASSERT_TRUE(waitUntil([&] { return service->recoveredAttempts() == 1; }));
    ASSERT_EQ(service->diagnostics().size(), 50u);
    EXPECT_EQ(service->diagnostics().front(), QStringLiteral("line 1"));
    ASSERT_EQ(service->ownedExecutions().size(), 2u);
    EXPECT_EQ(service->ownedExecutions()[0].attemptID, QStringLiteral("a2"));
    EXPECT_EQ(service->ownedExecutions()[0].processGroup, 4242);
    EXPECT_EQ(service->ownedExecutions()[1].attemptID, QStringLiteral("a4"));
}

TEST_F(ManagedCodebaseServiceTest, RecoveredWorkAndDrainingNotifyOnlyWhenTheyChange)
{
    // Ends in a comma so that copies can be strung together in the array. The counts reported are
    // 1, 1 and 2; an entry counts whether or not its outcome is known.
    const QByteArray one = R"({"type":"recovered","entries":[{"investigationId":"i-1","attemptId":"a","outcomeKnown":false}]},)";
    scenario(QByteArray(R"({"events":[)") + one + one
             + R"({"type":"recovered","entries":[{"investigationId":"i-1","attemptId":"a","outcomeKnown":false},)"
               R"({"investigationId":"i-2","attemptId":"b","outcomeKnown":true}]}]})");
    // Built with make() and not started(), because the spy must be connected before the tool runs
    // or the first signals could be missed.
    auto service = make();
    QSignalSpy recovered(service.get(), &ManagedCodebaseService::recoveredAttemptsChanged);
    runTask(service->bind(alice, transport, ServiceCommandStopReason::accountChange));
    runTask(service->start());
    ASSERT_TRUE(waitUntil([&] { return service->recoveredAttempts() == 2; }));
    // One signal for 0 to 1 and one for 1 to 2; the second message repeats the count of 1.
    EXPECT_EQ(recovered.count(), 2) << "a repeated count is silent";

    QSignalSpy draining(service.get(), &ManagedCodebaseService::isDrainingChanged);
    // From false, the four calls change the value twice: at the first true and at the first false.
    for (const bool value : {true, true, false, false})
        service->setDraining(value);
    EXPECT_EQ(draining.count(), 2);
}

TEST_F(ManagedCodebaseServiceTest, AnUnexpectedExitIsAProblem)
{
    scenario(R"({"exitAfterHello":3})");
    auto service = started();
    // Waits for the problem as well as the phase, since a stopped phase alone says nothing about
    // why.
    ASSERT_TRUE(waitUntil([&] { return service->phase() == ServicePhase::stopped && service->problem(); }));
    // The process may be gone before the start has finished or just after it, so the sentence for
    // a failed start and the one for a running tool that stopped are both right.
    const QString message = service->problem()->userMessage();
    EXPECT_TRUE(message == QStringLiteral("The codebase tool stopped unexpectedly.")
                || message == QStringLiteral("Keldra could not start its codebase tool: The codebase tool did not start."))
        << message.toStdString();
}

// The tool's message names an operation, a request id and a body, but no credentials. The service
// sends it as an HTTP request through the bound transport, which adds the user's token, and the
// request id travels on as a header.
TEST_F(ManagedCodebaseServiceTest, RelaysTheToolsWorkerCallsAsTheBoundUser)
{
    scenario(R"({"relays":[{"op":"register","requestId":"req-1","body":{"device":{"id":"d","label":"Desk"},"label":"Desk",)"
             R"("capacity":1,"repository":{"identity":"i","branch":null,"commit":"c","treeFingerprint":"t"},)"
             R"("codex":{"version":null,"ready":true}}}]})");
    auto service = started();
    // The relay runs apart from start(), so the request can reach the backend after started() has
    // returned.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/cli/v1/workers").empty(); }));
    const auto registered = backend.server().requests("POST", "/api/private/cli/v1/workers");
    EXPECT_EQ(registered[0].header("x-request-id"), "req-1");
    EXPECT_EQ(registered[0].header("Authorization"), std::string("Bearer ") + test::TestBackend::initialToken);
}

TEST_F(ManagedCodebaseServiceTest, PreparedDesignsHoldALeaseUntilReleased)
{
    scenario(R"({"fakePrepare":true})");
    auto service = started();
    const QUuid design = QUuid::createUuid();
    const PreparedDesign prepared = runTask(service->prepare(design, SessionSummaryPurpose::draft, bundle.path(),
                                                             std::nullopt, QString(100, u'l')));
    EXPECT_EQ(prepared.designID, design);
    EXPECT_EQ(prepared.workerID, QStringLiteral("worker-1"));
    ASSERT_TRUE(prepared.expiresAt);
    EXPECT_EQ(service->designs().at(design).state, CodebaseDesignSession::State::prepared);
    // Preparing took exactly one sort of lease, the one that keeps an update from installing while
    // the design is in use.
    EXPECT_EQ(work.activeKinds(), std::set<LocalWork::Kind>{LocalWork::Kind::ownedService});

    // Preparing again keeps an attached state and clears the stage, reusing the lease even with
    // admission closed.
    service->updateDesign({design, CodebaseDesignSession::State::attached, QStringLiteral("worker-1"), std::nullopt,
                           CodebaseDesignSession::Stage::investigating});
    EXPECT_TRUE(service->hasActiveDesigns());
    work.setAdmissionClosed(true);
    runTask(service->prepare(design, SessionSummaryPurpose::draft, bundle.path(), std::nullopt, QStringLiteral("again")));
    EXPECT_EQ(service->designs().at(design).state, CodebaseDesignSession::State::attached);
    EXPECT_EQ(service->designs().at(design).stage, std::nullopt);
    EXPECT_EQ(work.active().size(), 1u);
    // A design not seen before needs a lease of its own, and closed admission refuses it. The case
    // tells the caller that an update is the reason.
    try {
        runTask(service->prepare(QUuid::createUuid(), SessionSummaryPurpose::ask, bundle.path(), std::nullopt, {}));
        ADD_FAILURE() << "a new lease was taken with admission closed";
    } catch (const CodebaseServiceError& error) {
        EXPECT_EQ(error.which(), Case::updateInstalling);
    }
    work.setAdmissionClosed(false);

    // Releasing removes the design and its lease together; a lease left behind would keep work
    // active with no design to release it.
    runTask(service->releaseRun(design, ServiceCommandReleaseRunReason::released));
    EXPECT_TRUE(service->designs().empty());
    EXPECT_TRUE(work.active().empty());
}

TEST_F(ManagedCodebaseServiceTest, PrepareCutsTheLabelByCharactersAndReadsOnlyInternetExpiries)
{
    // Hides the alias of the same name for the error cases within this test.
    struct Case {
        const char* expiresAt;
        std::optional<QDateTime> expected;
    };
    // An expiry needs a date, a time and a zone. 05:04:05+02:00 is 03:04:05 in UTC and is compared
    // as that instant. Without a zone, without a time or as free text it is read as no expiry, and
    // preparing still succeeds.
    const std::vector<Case> cases{
        {"2025-01-02T03:04:05.678Z", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)},
        {"2025-01-02T03:04:05Z", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"2025-01-02T05:04:05+02:00", QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"2025-01-02T03:04:05", std::nullopt},
        {"2025-01-02", std::nullopt},
        {"next week", std::nullopt},
    };
    // The 80th character is a thumb with a skin tone: two code points, four UTF-16 units.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    // 79 letters and the thumb make 80 characters but 83 UTF-16 units. A cut at 80 units would
    // keep half a surrogate pair, and a cut at 80 code points would lose the skin tone.
    const QString label = QString(79, u'l') + thumb + QStringLiteral("tail");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresAt);
        const QString log = bundle.filePath(QStringLiteral("tool.log"));
        // The path is the same in each round, so the old log is removed first; otherwise the first
        // line read below could be from the round before.
        QFile::remove(log);
        scenario(QByteArray(R"({"fakePrepare":true,"expiresAt":")") + c.expiresAt + R"(","log":")" + log.toUtf8() + "\"}");
        auto service = started();
        const PreparedDesign prepared =
            runTask(service->prepare(QUuid::createUuid(), SessionSummaryPurpose::draft, bundle.path(), std::nullopt, label));
        EXPECT_EQ(prepared.expiresAt, c.expected);
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray line = file.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("prepare "));
        // The eight characters of the leading word and its space are skipped; the rest is a JSON
        // string with the label as the tool received it.
        EXPECT_EQ(QString::fromStdString(json::Json::parse(line.mid(8).toStdString()).get<std::string>()),
                  QString(79, u'l') + thumb);
        // Ends this round's tool before the next round rewrites the scenario and removes the log
        // it may have open.
        runTask(service->endWork());
    }
}

TEST_F(ManagedCodebaseServiceTest, RequestsMapTheToolsAnswers)
{
    auto service = started();
    test::GitCheckout checkout;
    // An uncommitted file is what makes the checkout count as dirty.
    checkout.write(QStringLiteral("notes.txt"), "draft\n");
    const CheckoutInspection inspection = runTask(service->inspectCheckout(checkout.path()));
    // The root comes back with symbolic links resolved, and temporary folders are often reached
    // through one, so the expected path is resolved as well.
    EXPECT_EQ(inspection.root, QDir(checkout.path()).canonicalPath());
    EXPECT_EQ(inspection.reading.branch, QStringLiteral("main"));
    EXPECT_TRUE(inspection.dirty);
    try {
        runTask(service->inspectCheckout(bundle.path()));
        ADD_FAILURE() << "a plain folder inspected as a checkout";
    } catch (const CodebaseServiceError& error) {
        EXPECT_EQ(error.which(), Case::checkoutInvalid);
    }
    // An agent that is not installed is an answer and not an error: the call returns normally,
    // with no path, not ready and a sentence to show.
    const CodexCheck check = runTask(service->checkCodex(std::nullopt));
    EXPECT_EQ(check.path, std::nullopt);
    EXPECT_FALSE(check.ready);
    EXPECT_EQ(check.problem, QStringLiteral("Codex is not installed."));
    runTask(service->stop(ServiceCommandStopReason::user, false));
    try {
        // A bare request never starts the tool.
        runTask(service->request(ServiceCommand{ServiceCommandStatus{}}));
        ADD_FAILURE() << "asked while stopped";
    } catch (const CodebaseServiceError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("The codebase tool is not running."));
    }
}

TEST(CodebaseServiceErrorTest, SentencesAndMapping)
{
    EXPECT_EQ(CodebaseServiceError::incompatible(QStringLiteral("it does not offer the codebase operations")).userMessage(),
              QStringLiteral("Keldra's codebase tool does not match this app: it does not offer the codebase operations"));
    // Equality covers the detail text and not just the case, so the table below also checks which
    // details survive the mapping.
    EXPECT_NE(CodebaseServiceError::failed(QStringLiteral("a")), CodebaseServiceError::failed(QStringLiteral("b")));
    EXPECT_EQ(CodebaseServiceError(Case::busy), CodebaseServiceError(Case::busy));
    // The connection's own failures get fixed cases and wording, while remote errors are mapped by
    // their code. The text is kept for an invalid checkout but dropped for a changed one, and a
    // tool that is draining is reported as stopping.
    const struct {
        ServiceConnection::CallError error;
        CodebaseServiceError expected;
    } cases[] = {
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::closed),
         CodebaseServiceError::failed(QStringLiteral("The codebase tool stopped."))},
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::timeout), {Case::timedOut}},
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::oversize),
         CodebaseServiceError::protocolFailure(QStringLiteral("a request was too large"))},
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::remote,
                                      ServiceError{ServiceErrorCode::checkoutChanged, QStringLiteral("moved"), false}),
         {Case::checkoutChanged}},
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::remote,
                                      ServiceError{ServiceErrorCode::checkoutInvalid, QStringLiteral("Not Git."), false}),
         {Case::checkoutInvalid, QStringLiteral("Not Git.")}},
        {ServiceConnection::CallError(ServiceConnection::CallError::Kind::remote,
                                      ServiceError{ServiceErrorCode::draining, QStringLiteral("x"), true}),
         {Case::stopping}},
    };
    for (const auto& c : cases) {
        try {
            // The mapping takes and returns an exception pointer, so the result has to be thrown
            // to be looked at. A type other than the expected one leaves the loop and fails the
            // test.
            std::rethrow_exception(CodebaseServiceError::fromConnection(std::make_exception_ptr(c.error)));
        } catch (const CodebaseServiceError& mapped) {
            EXPECT_EQ(mapped, c.expected) << c.expected.userMessage().toStdString();
        }
    }
    // Pins the exact text, so any change to the way it is derived from user and origin shows up
    // here.
    EXPECT_EQ(CodebaseServiceScope({QStringLiteral("u1"), QStringLiteral("o1")}).identifier(),
              QStringLiteral("service-d91b5262639adbe1bb6e8ceb"));
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

// A prepared design registers its worker through the program; its run claims the waiting question,
// the agent's lines come back as Codex replies and the answer completes the investigation.
TEST_F(ManagedCodebaseServiceTest, ARunAsksTheAgentAndReportsThroughTheRelay)
{
    const QString log = bundle.filePath(QStringLiteral("tool.log"));
    // There is no fakePrepare here, so preparing inspects a real checkout and registers the worker
    // through the relay.
    scenario(QByteArray(R"({"log":")") + log.toUtf8() + "\"}");
    const QString codex = bundle.filePath(QStringLiteral("codex"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_FAKE_CODEX), codex));
    test::GitCheckout checkout;
    auto service = started();
    std::vector<ServiceMessageCodexReply> replies;
    std::vector<InvestigationActivity> activity;
    // Both callbacks are set before the design is prepared, so no reply or step of the run can be
    // missed.
    service->onCodexReply = [&replies](const ServiceMessageCodexReply& reply) { replies.push_back(reply); };
    service->onInvestigationActivity = [&activity](const InvestigationActivity& step) { activity.push_back(step); };

    const QUuid design = QUuid::createUuid();
    const PreparedDesign prepared =
        runTask(service->prepare(design, SessionSummaryPurpose::draft, checkout.path(), codex, QStringLiteral("Desk")));
    EXPECT_TRUE(prepared.workerID.startsWith(u"worker-standin-"));
    const auto registered = backend.server().requests("POST", "/api/private/cli/v1/workers");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].header("Accept"), "application/vnd.keldra.cli.v1+json");
    EXPECT_EQ(json::Json::parse(registered[0].body)["label"], "Desk");

    // The plain form in lower case and without braces. Messages are matched by this spelling, and
    // the replies carry the same string back.
    const QString lower = design.toString(QUuid::WithoutBraces);
    // Attaching the run is what lets the worker claim the waiting question; the reading taken
    // while preparing goes along with it.
    runTask(service->request(ServiceCommand{ServiceCommandAttachRun{lower, prepared.workerID, QStringLiteral("run-1"),
                                                                    QStringLiteral("r1"), prepared.reading}}));
    // The backend builds the investigation's id from the worker's, so the path is known only after
    // registration.
    const std::string completed = "/api/private/cli/v1/investigations/investigation-" + prepared.workerID.toStdString() + "/complete";
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", completed).empty(); }));
    const json::Json body = json::Json::parse(backend.server().requests("POST", completed)[0].body);
    EXPECT_EQ(body["outcome"]["type"], "result");
    EXPECT_EQ(body["outcome"]["result"]["answer"], "The project keeps its entry point in README.md.");
    // The replies come ahead of the completion request awaited above, so they are all there by now
    // and need no wait of their own.
    ASSERT_EQ(replies.size(), 4u) << "three lines of progress and the answer";
    EXPECT_EQ(replies.front().text, QStringLiteral("Reading the question: Where does the program decide which folder a plan step reads?"));
    EXPECT_EQ(replies.front().designId, lower);
    // The finishing step is reported apart from the completion request, so the backend may see the
    // request first.
    ASSERT_TRUE(waitUntil([&] { return activity.size() == 2; }));
    EXPECT_TRUE(std::holds_alternative<InvestigationAsked>(activity[0]));
    EXPECT_TRUE(std::holds_alternative<InvestigationFinished>(activity[1]));

    // The agent ran in a process group of its own.
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    // The line holds the word agent and two ids, the process and its group. The leader of a group
    // has the group's id as its own, so equal ids show that the agent was not left in the tool's
    // group.
    const auto agent = std::find_if(lines.begin(), lines.end(), [](const QByteArray& line) { return line.startsWith("agent "); });
    ASSERT_NE(agent, lines.end());
    const QList<QByteArray> ids = agent->split(' ');
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[1], ids[2]) << "the agent leads its own group";
}

} // namespace
} // namespace keldra
