// The user's codebase workers as the stand-in lists them, and how strictly a worker is read.

#include "api/APIClient.h"
#include "api/catalog/CodebaseWorkerEndpoints.h"
#include "core/JsonCoder.h"
#include "support/RunTask.h"
#include "support/SentRequest.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace codebase_worker_test {

TEST(CodebaseWorkerEndpointsTest, TheStandInListsAReadyAndAPausedWorker)
{
    test::TestBackend backend;
    CodebaseWorkerEndpoints endpoints(std::make_shared<APIClient>(backend.client()));
    const std::optional<std::vector<CodebaseWorker>> workers = test::runTask(endpoints.codebaseWorkers());
    // Both assertions have to stop the test, because the lines after them read the list and its
    // first two entries.
    ASSERT_TRUE(workers);
    ASSERT_EQ(workers->size(), 2u);
    EXPECT_TRUE(workers->at(0).ready);
    EXPECT_EQ(workers->at(0).pauseReason, std::nullopt) << "null reads as none";
    EXPECT_EQ(workers->at(1).pauseReason, "The checkout has uncommitted changes.");
    // A branch is optional, so a worker without one is still listed.
    EXPECT_EQ(workers->at(1).repository.branch, std::nullopt);
    test::expectOneRequest(backend.server().requests("GET", "/api/private/mobile/codebase/workers"), "GET",
                           "/api/private/mobile/codebase/workers", "", "");
}

TEST(CodebaseWorkerEndpointsTest, AWorkerMissingARequiredFieldFailsTheWholeList)
{
    // A fresh worker is built on each call, so a key erased for one check is back for the next. It
    // has neither a pause reason nor a branch and still decodes, which shows that those two may be
    // absent.
    const auto worker = [] {
        return nlohmann::ordered_json{{"id", "w"}, {"label", "Keldra on w"}, {"status", "online"},
                              {"repository", {{"identity", "github.com/keldra/threads"}}},
                              {"currentReading", {{"identity", "github.com/keldra/threads"}, {"commit", "c"},
                                                  {"treeFingerprint", "t"}}},
                              {"lastHeartbeatAt", "2025-01-11T09:28:00.000Z"}, {"ready", true}};
    };
    // The inner braces make a list of one worker under the "workers" key. Anything thrown counts
    // as a refusal, whichever part of the decoding it came from.
    const auto decodes = [](const nlohmann::ordered_json& first) {
        try {
            (void)nlohmann::ordered_json{{"workers", {first}}}.get<CodebaseWorkerList>();
            return true;
        } catch (...) {
            return false;
        }
    };
    EXPECT_TRUE(decodes(worker()));
    // One key is removed at a time, so each of the four is shown to be required by itself.
    for (const char* key : {"currentReading", "ready", "repository", "lastHeartbeatAt"}) {
        nlohmann::ordered_json missing = worker();
        missing.erase(key);
        EXPECT_FALSE(decodes(missing)) << key;
    }
    nlohmann::ordered_json wrong = worker();
    // A string is not converted to a flag: the wrong type fails the list just as a missing field
    // does.
    wrong["ready"] = "yes";
    EXPECT_FALSE(decodes(wrong));
}

} // namespace codebase_worker_test
} // namespace keldra
