/*
 * The record of open notebook sessions is followed through a settings file in a temporary folder,
 * with a test backend answering the requests. A started session adds its id with its notebook's
 * id, and a successful end removes it. Whatever is still recorded at the next launch is reported
 * as crashed and the record is cleared. The tests drive both sides through the same Defaults
 * object, so what one call stores is what the next one reads.
 */
#include "notebooks/TrackedSessionsAPI.h"

#include "api/catalog/NotebookRunAPIClient.h"
#include "core/Defaults.h"
#include "devserver/NotebookRunRoutes.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace keldra::test;
using Sessions = std::map<QString, QString>;

class TrackedSessionsAPITest : public ::testing::Test {
protected:
    devserver::NotebookRuns& runs() { return backend.server().notebookRuns(); }

    // The path is taken relative to the notebooks route. Starting and ending a session both post
    // to "<notebook>/session", so the same helper can make either of them fail.
    void failNext(const std::string& path, int status)
    {
        devserver::Fault fault;
        fault.status = status;
        fault.body = R"({"error":{"message":"No."}})";
        backend.server().failNext("POST", "/api/private/mobile/notebooks/" + path, fault);
    }

    // The order of these members matters: defaults takes its path from folder, and api is built
    // from both backend and defaults.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    TestBackend backend;
    TrackedSessionsAPI api{std::make_shared<NotebookRunAPIClient>(backend.client()), defaults};
};

TEST_F(TrackedSessionsAPITest, OpenSessionsAreRecordedUntilTheBackendEndsThem)
{
    const QString first = runTask(api.startSession("nb-1", "device", "sha256:a"));
    const QString second = runTask(api.startSession("nb-2", "device", "sha256:a"));
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults), (Sessions{{first, "nb-1"}, {second, "nb-2"}}));

    // A failed end keeps the session in the record, so it can still be ended at a later launch.
    failNext("nb-1/session", 503);
    EXPECT_ANY_THROW(runTask(api.endSession("nb-1", first, "idle")));
    runTask(api.endSession("nb-2", second, "idle"));
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults), (Sessions{{first, "nb-1"}}));

    // A start that fails leaves nothing behind, because there is no session to end.
    failNext("nb-3/session", 500);
    EXPECT_ANY_THROW(runTask(api.startSession("nb-3", "device", "sha256:a")));
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults), (Sessions{{first, "nb-1"}}));
}

TEST_F(TrackedSessionsAPITest, SessionsLeftOpenAreEndedAsCrashedAtTheNextLaunch)
{
    defaults.setStringMap(QStringLiteral("keldra_notebook_open_sessions"),
                          {{"s-refused", "nb-1"}, {"s-traversal", "../settings"}, {"s-third", "nb-3"}});
    failNext("nb-1/session", 403);
    TrackedSessionsAPI::endStaleSessions(defaults, backend.sharedClient());
    // The record is already gone when the call returns, before the replies are waited for below.
    // The refused session is therefore not kept for another try.
    EXPECT_EQ(defaults.stringMap(QStringLiteral("keldra_notebook_open_sessions")), std::nullopt);

    // Three sessions were recorded and the one for nb-1 is refused, which leaves two ends for the
    // backend to note.
    ASSERT_TRUE(waitUntil([&] { return runs().endReasons().size() == 2; }));
    EXPECT_EQ(runs().endReasons(), (std::vector<std::string>{"crash", "crash"}));
    // The id stays inside its path segment.
    EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/settings").size(), 0u);
    EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/notebooks/../settings/session").size(), 1u);
}

TEST_F(TrackedSessionsAPITest, WithoutAClientOrRecordNothingIsSent)
{
    TrackedSessionsAPI::endStaleSessions(defaults, backend.sharedClient());
    // A value that can't be read as a map is left in place and not overwritten.
    defaults.setString(QStringLiteral("keldra_notebook_open_sessions"), QStringLiteral("unreadable"));
    TrackedSessionsAPI::endStaleSessions(defaults, backend.sharedClient());
    EXPECT_EQ(defaults.string(QStringLiteral("keldra_notebook_open_sessions")), "unreadable");

    defaults.setStringMap(QStringLiteral("keldra_notebook_open_sessions"), {{"s", "nb"}});
    // Without a client the record has to survive, or the session would be forgotten without ever
    // being reported.
    TrackedSessionsAPI::endStaleSessions(defaults, nullptr);
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults), (Sessions{{"s", "nb"}}));
    EXPECT_TRUE(backend.server().requests().empty());
}

TEST_F(TrackedSessionsAPITest, TheDeviceIdIsMadeOnceAndKept)
{
    defaults.setString(QStringLiteral("keldra_notebook_device_id"), QString());
    const QString made = TrackedSessionsAPI::notebookDeviceId(defaults);
    // This is the length of a UUID written with its hyphens and without braces: 32 digits and 4
    // hyphens.
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(made, made.toUpper());
    EXPECT_EQ(TrackedSessionsAPI::notebookDeviceId(defaults), made);
    // A second Defaults opened on the same file shows that the id reached the disk and not just
    // the object in memory.
    EXPECT_EQ(Defaults(defaults.filePath()).string(QStringLiteral("keldra_notebook_device_id")), made);
}

} // namespace
} // namespace keldra
