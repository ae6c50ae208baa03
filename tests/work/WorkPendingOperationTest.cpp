/*
 * Checks which operations in a task's stored JSON still wait for the user. Each test starts from
 * one operation that passes every check, changes a single field and looks at whether it is still
 * reported. An operation drops out when it fails a check, is already confirmed for its current
 * input, or has an outcome that settles it. The last test covers missing or misshapen data and the
 * order of the results.
 */
#include "work/WorkPendingOperation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

using json::Json;

// An outside write that waits for the user: every check passes.
Json pendingWrite()
{
    // The versions matter to the confirmation cases, which are compared with input i1 and provider
    // state p1. The capability id must equal the one in settlingOutcome, or no outcome would
    // settle this operation. The spaces around the intent are there to be trimmed.
    return Json::parse(R"({
        "versions": {"schema": 1, "context": "c1", "registry": "r1", "providerState": "p1", "input": "i1"},
        "actionId": "a", "operationKind": "send", "version": "v1", "effect": "external_write",
        "capabilityId": "gmail.send", "support": "execute", "availability": "ready",
        "blockingInputs": [], "intent": "  Send the recap  "
    })");
}

// Files the operation and its outcomes under the same action id "a", which is how the two are
// matched. Without outcomes the list is empty and nothing settles the operation.
std::vector<WorkPendingOperation> pendingOf(const Json& operation, const Json& outcomes = Json::array())
{
    Json data = {{"operationalizations", {{"a", operation}}}, {"actionOutcomes", {{"a", outcomes}}}};
    return WorkPendingOperation::pending(&data);
}

// Complete in every part an outcome needs to settle. Tests copy it and break one part at a time.
const Json settlingOutcome = Json::parse(R"({"capabilityId": "gmail.send", "status": "succeeded",
    "capabilityVersion": "1", "executedAt": "2026-01-01", "assetId": "x"})");

TEST(WorkPendingOperationTest, AWaitingOutsideWriteIsPendingWithItsTrimmedIntent)
{
    const auto operations = pendingOf(pendingWrite());
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0], (WorkPendingOperation{QStringLiteral("a"), QStringLiteral("Send the recap")}));
}

TEST(WorkPendingOperationTest, EachCheckDecides)
{
    // The change is applied to a new copy of the passing operation, so the cases do not affect
    // each other.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool pending;
    };
    // A missing or unknown effect still counts as an outside write, but missing support does not
    // count as execute. Text is matched by exact case, so Ready differs from ready, and blank text
    // counts as missing. Schema 0 and 1 pass, while 2 and the boolean true do not. A blocking
    // input holds the operation back only when it has both a key and a label.
    const Case cases[] = {
        {"no effect counts as an outside write", [](Json& op) { op.erase("effect"); }, true},
        {"an unknown effect counts as an outside write", [](Json& op) { op["effect"] = "teleport"; }, true},
        {"a local write", [](Json& op) { op["effect"] = "local_write"; }, false},
        {"no effect at all", [](Json& op) { op["effect"] = "none"; }, false},
        {"no support is guidance", [](Json& op) { op.erase("support"); }, false},
        {"guidance", [](Json& op) { op["support"] = "guidance"; }, false},
        {"handoff", [](Json& op) { op["support"] = "handoff"; }, true},
        {"Ready in capitals", [](Json& op) { op["availability"] = "Ready"; }, false},
        {"blank capability", [](Json& op) { op["capabilityId"] = "  "; }, false},
        {"blank operation kind", [](Json& op) { op["operationKind"] = " "; }, false},
        {"schema true", [](Json& op) { op["versions"]["schema"] = true; }, false},
        {"schema 2", [](Json& op) { op["versions"]["schema"] = 2; }, false},
        {"schema 0", [](Json& op) { op["versions"]["schema"] = 0; }, true},
        {"blank registry", [](Json& op) { op["versions"]["registry"] = " "; }, false},
        {"versions not an object", [](Json& op) { op["versions"] = "v"; }, false},
        {"input with key, no label", [](Json& op) { op["blockingInputs"] = Json::parse(R"([{"key": "to", "label": ""}])"); }, true},
        {"input with key and label", [](Json& op) { op["blockingInputs"] = Json::parse(R"([{"key": "to", "label": "To"}])"); }, false},
        {"confirmed for an older input",
         [](Json& op) {
             // Confirmed for i0 while the operation is at i1, so the user has to confirm again.
             op["confirmation"] = Json::parse(R"({"inputVersion": "i0", "capabilityVersion": "1", "confirmedAt": "t"})");
         },
         true},
        {"confirmed, no provider state",
         [](Json& op) {
             // The input version is trimmed before it is compared, so " i1 " matches i1. A
             // confirmation that names no provider state is accepted for the current one.
             op["confirmation"] = Json::parse(R"({"inputVersion": " i1 ", "capabilityVersion": "1", "confirmedAt": "t"})");
         },
         false},
        {"confirmed for another provider state",
         [](Json& op) {
             // The input matches, but the confirmation names p0 and the operation is at p1, so it
             // no longer holds.
             op["confirmation"] = Json::parse(
                 R"({"inputVersion": "i1", "capabilityVersion": "1", "confirmedAt": "t", "providerState": "p0"})");
         },
         true},
        {"blank intent", [](Json& op) { op["intent"] = "   "; }, true},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure message, since all cases share the same check.
        SCOPED_TRACE(c.name);
        Json operation = pendingWrite();
        c.change(operation);
        EXPECT_EQ(pendingOf(operation).size(), c.pending ? 1u : 0u);
    }
    // The table shows that a blank intent leaves the operation pending. This shows that the intent
    // is then absent and not an empty string.
    Json blankIntent = pendingWrite();
    blankIntent["intent"] = "   ";
    EXPECT_EQ(pendingOf(blankIntent).at(0).intent, std::nullopt);
}

TEST(WorkPendingOperationTest, OnlyACompleteOutcomeOfTheSameCapabilitySettles)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool settles;
    };
    // To settle, an outcome needs the same capability, an execution time, a status of succeeded or
    // reconciliation_pending, and something produced. An asset id is enough for the last, even
    // beside a provider object that lacks its id.
    const Case cases[] = {
        {"complete", [](Json&) {}, true},
        {"another capability", [](Json& o) { o["capabilityId"] = "slack.post"; }, false},
        {"no executedAt", [](Json& o) { o.erase("executedAt"); }, false},
        {"reconciliation pending", [](Json& o) { o["status"] = "reconciliation_pending"; }, true},
        {"failed", [](Json& o) { o["status"] = "failed"; }, false},
        {"provider object without id, asset id set",
         [](Json& o) { o["providerObject"] = Json::parse(R"({"kind": "mail"})"); }, true},
        {"provider object complete",
         [](Json& o) {
             // Without the asset id, the provider object has to count as the product by itself,
             // which it does with both kind and object id.
             o.erase("assetId");
             o["providerObject"] = Json::parse(R"({"kind": "mail", "objectId": "m1"})");
         },
         true},
        {"nothing produced", [](Json& o) { o.erase("assetId"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json outcome = settlingOutcome;
        c.change(outcome);
        // A settled operation is no longer pending, so an empty result means the outcome settled
        // it.
        EXPECT_EQ(pendingOf(pendingWrite(), Json::array({outcome})).empty(), c.settles);
    }
}

TEST(WorkPendingOperationTest, DataShapesAndOrder)
{
    // A task without data passes null, which gives no operations, as does an object without the
    // operations key.
    EXPECT_TRUE(WorkPendingOperation::pending(nullptr).empty());
    const Json withoutOperations = Json::object();
    EXPECT_TRUE(WorkPendingOperation::pending(&withoutOperations).empty());
    // Operations must be an object keyed by action id. A list has no such keys, so even a valid
    // operation inside it is ignored.
    const Json asArray = {{"operationalizations", Json::array({pendingWrite()})}};
    EXPECT_TRUE(WorkPendingOperation::pending(&asArray).empty());
    // Outcomes of the wrong type count as none and do not hide the operations. The actions are
    // written b, a and must come back as a, b.
    const Json twoActions = {{"operationalizations", {{"b", pendingWrite()}, {"a", pendingWrite()}}},
                             {"actionOutcomes", "not an object"}};
    const auto operations = WorkPendingOperation::pending(&twoActions);
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].actionId, QStringLiteral("a"));
    EXPECT_EQ(operations[1].actionId, QStringLiteral("b"));
}

} // namespace
} // namespace keldra
