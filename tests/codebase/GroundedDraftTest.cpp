/*
 * Runs a step's draft end to end through CodebaseDesignController: one test lets it finish, one
 * forgets the folder midway and one stops it. The fixture builds a controller on the test
 * backend's shared client, connects and authorizes a checkout, and lets runs be followed through a
 * sync manager on a fresh database. startDraft begins the run, the tests move the backend's
 * generations on by hand, and the outcome is read back under the same step key. Progress arrives
 * asynchronously, so such checks poll with waitUntil.
 */
#include "codebase/CodebaseFixtures.h"
#include "codebase/GroundedDesignHosting.h"
#include "codebase/views/CodebaseStepSection.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"

#include <QUuid>

namespace keldra {
namespace {

// A step written from a connected checkout against the stand-in: the real service tool, the real
// backend routes and the asset row followed through shape sync.
class GroundedDraftTest : public CodebaseDesignControllerTest {
protected:
    void SetUp() override
    {
        // The base runs first, because made and controller are inherited and are pointed at this
        // fixture's own object below.
        CodebaseDesignControllerTest::SetUp();
        made = std::make_unique<CodebaseDesignController>(
            *service, support.path(),
            std::make_unique<CodexLocator>(defaults, std::vector<QString>{}, &CodexLocator::isExecutableFile), nullptr,
            makeCodebaseGenerationAPI(backend.sharedClient()));
        controller = made.get();
        controller->setScope(storeAlice);
        // A new UUID in the name gives each test its own database, so no rows from another test
        // can show up as progress.
        database = std::make_shared<AppDatabase>(QStringLiteral("grounded.test/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The builder belongs to backend, so the shared_ptr gets a deleter that does nothing; the
        // default one would delete an object the backend still holds.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}), backend.tokens);
        controller->followRunsWith([this] { return sync; });
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_FAKE_CODEX), codex));
        runTask(controller->locator().choose(codex, *service));
        runTask(controller->connectFolder(checkout.path(), context.stepKey()));
        // The connection is looked up by step key and dereferenced at once, so connectFolder must
        // have finished first.
        controller->authorize(controller->connection(context.stepKey())->id);
    }

    void TearDown() override
    {
        // The order matters: the controller goes first because its callable reaches sync through
        // this fixture, then the syncs are stopped and waited for, and the pool closes last so
        // that no sync is still using it.
        made.reset();
        sync->stopAll();
        sync->waitForStoppedSyncs();
        database->dbQueue()->close();
    }

    CodebaseStepContext context{QStringLiteral("task-demo-2"), QStringLiteral("act-demo-design"), QStringLiteral("design"),
                                QStringLiteral("Design a one-page checkout"), std::nullopt, std::nullopt, std::nullopt,
                                QStringLiteral("design")};
    // bundle is a base-class member, so it is already constructed when this initializer reads its
    // path.
    QString codex = QDir(bundle.path()).filePath(QStringLiteral("codex"));
    test::GitCheckout checkout;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::shared_ptr<AppDatabase> database;
};

TEST_F(GroundedDraftTest, AStepIsWrittenFromItsCheckoutAndFollowedToItsGrounding)
{
    const CodebaseDraftStart start = runTask(controller->startDraft(context));
    ASSERT_TRUE(std::holds_alternative<CodebaseDraftStart::Started>(start.value)) << controller->lastProblem(context.stepKey()).value_or(QString()).toStdString();
    const QString asset = std::get<CodebaseDraftStart::Started>(start.value).assetID;
    // QUuid writes its digits in lower case, so an id with capitals or braces would come back
    // changed and fail the comparison.
    EXPECT_EQ(QUuid::fromString(asset).toString(QUuid::WithoutBraces), asset) << "the design id, in lower case";
    // Asks the controller anew on each call, so the polling below sees changes instead of one old
    // snapshot.
    const auto progress = [&] { return controller->progress(context.stepKey()).value(); };
    EXPECT_TRUE(progress().isRunning);
    EXPECT_TRUE(progress().canStop);
    EXPECT_EQ(service->designs().at(QUuid::fromString(asset)).state, CodebaseDesignSession::State::attached);

    // The stand-in asks two questions of the code before it writes.
    backend.server().advanceGenerations();
    backend.server().advanceGenerations();
    ASSERT_TRUE(test::waitUntil([&] { return progress().summary == u"Checking the code (1 of 2 answered)…"; })) << progress().summary.toStdString();
    CodebaseStepSection row(*controller, context);
    row.resize(560, 360);
    row.show();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* stop = row.findChild<QWidget*>(QStringLiteral("codebase-stop"));
        return stop && stop->isVisible();
    }));
    test::screenshotsLightAndDark(row, QStringLiteral("codebase-step-grounded-run"));

    backend.server().finishGenerations();
    // The end of the run is awaited before the final fields are read; until then the summary may
    // still be that of a running phase.
    ASSERT_TRUE(test::waitUntil([&] { return !progress().isRunning; })) << progress().summary.toStdString();
    EXPECT_EQ(progress().summary, QStringLiteral("Written with the code in view."));
    EXPECT_EQ(progress().finishedAssetID, asset);
    EXPECT_FALSE(progress().isIncomplete);
    EXPECT_TRUE(test::waitUntil([&] { return service->designs().empty(); })) << "the design is released once written";
}

TEST_F(GroundedDraftTest, ForgettingTheFolderStopsTheDraftReadingIt)
{
    const CodebaseDraftStart start = runTask(controller->startDraft(context));
    ASSERT_TRUE(std::holds_alternative<CodebaseDraftStart::Started>(start.value));
    const QUuid design = QUuid::fromString(std::get<CodebaseDraftStart::Started>(start.value).assetID);
    // Shows the design was being served, without which its absence after forget would prove
    // nothing.
    ASSERT_TRUE(service->designs().contains(design));

    runTask(controller->forget(*controller->connection(context.stepKey())));
    EXPECT_FALSE(service->designs().contains(design)) << "the service still serves the forgotten folder";
    EXPECT_TRUE(localWork.active().empty()) << "its lease holds an update back";
    // The run stays readable under its step key after its connection is gone, and lostCodebase
    // records why its grounding is in doubt.
    const std::optional<GroundedRunState> run = controller->grounded()->run(context.stepKey());
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->lostCodebase);
    EXPECT_TRUE(controller->store().connections().empty());
}

TEST_F(GroundedDraftTest, StopCancelsTheBackendsRunAndAFailedStopSaysSo)
{
    const CodebaseDraftStart start = runTask(controller->startDraft(context));
    ASSERT_TRUE(std::holds_alternative<CodebaseDraftStart::Started>(start.value));
    const QString asset = std::get<CodebaseDraftStart::Started>(start.value).assetID;
    // The fault is armed before the first stop and is used up by it: that cancel gets a 503 and
    // leaves the run going, while the second stop reaches the backend and succeeds.
    backend.server().failNext("POST", "/api/private/mobile/assets/" + asset.toStdString() + "/cancel", devserver::Fault{.status = 503});
    runTask(controller->stop(context.stepKey()));
    EXPECT_EQ(controller->lastProblem(context.stepKey()), QStringLiteral("Keldra couldn't stop it. Try again."));
    EXPECT_TRUE(controller->progress(context.stepKey())->isRunning);

    runTask(controller->stop(context.stepKey()));
    // A stop that succeeds also clears the problem left by the failed one.
    EXPECT_FALSE(controller->lastProblem(context.stepKey()));
    EXPECT_TRUE(controller->progress(context.stepKey())->wasStopped);
    EXPECT_EQ(controller->progress(context.stepKey())->summary, QStringLiteral("Stopped. You can write it again."));
}

} // namespace
} // namespace keldra
