#include "api/APIError.h"
#include "api/catalog/CodebaseWorkerEndpoints.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const char* const workersPath = "/api/private/mobile/codebase/workers";

class CodebaseWorkerEndpointsTest : public ::testing::Test {
protected:
    TestBackend backend;
    const CodebaseWorkerEndpoints endpoints{backend.client()};
};

TEST_F(CodebaseWorkerEndpointsTest, TheStandInsComputersDecodeWithTheirOptionalFields)
{
    // The outer optional tells "no list" from an empty list, so it is asserted before the size.
    const std::optional<std::vector<CodebaseWorker>> workers = runTask(endpoints.codebaseWorkers());
    ASSERT_TRUE(workers);
    ASSERT_EQ(workers->size(), 2u);
    const CodebaseWorker& box = (*workers)[0];
    EXPECT_EQ(box.label, QStringLiteral("Build box"));
    EXPECT_EQ(box.pauseReason, QStringLiteral("checkout_changed"));
    EXPECT_FALSE(box.repository.branch) << "a null branch is none";
    EXPECT_FALSE(box.ready);
    const CodebaseWorker& desk = (*workers)[1];
    EXPECT_FALSE(desk.pauseReason) << "an absent pause reason is none";
    EXPECT_EQ(desk.repository.branch, QStringLiteral("main"));
    EXPECT_EQ(desk.currentReading.identity, QStringLiteral("github.com/acme/shop"));
    // The time is kept as text, and just its UTC suffix is checked.
    EXPECT_TRUE(desk.lastHeartbeatAt.endsWith(QLatin1Char('Z')));
    EXPECT_EQ(backend.server().requests("GET", workersPath).at(0).header("Authorization"), "Bearer token-initial");
}

TEST_F(CodebaseWorkerEndpointsTest, NoListIsNoneAndOtherFailuresThrow)
{
    // A 404 alone is turned into an empty optional here; the 500 below throws.
    backend.server().failNext("GET", workersPath, scriptedReply(404, R"({"message":"Not found"})"));
    EXPECT_FALSE(runTask(endpoints.codebaseWorkers()));

    backend.server().failNext("GET", workersPath, scriptedReply(500, R"({"message":"Down"})"));
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.codebaseWorkers()); }), APIError::Kind::serverError);

    // The pause reason is absent too, but that is no error, as the second computer above shows.
    // The missing "ready" is what must fail the decoding.
    const std::string withoutReady = R"({"workers":[{"id":"w","label":"L","status":"online","repository":{"identity":"i"},)"
                                     R"("currentReading":{"identity":"i","commit":"c","treeFingerprint":"t"},"lastHeartbeatAt":"x"}]})";
    backend.server().failNext("GET", workersPath, scriptedReply(200, withoutReady));
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.codebaseWorkers()); }), APIError::Kind::decodingError)
        << "one worker without \"ready\" fails the whole list";
}

} // namespace
