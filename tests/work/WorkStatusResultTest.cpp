/*
 * Checks how the state of an asset, or of a row with its children and task, is reduced to one
 * status with its words, its secondary details and the id of the asset it came from. forAsset
 * weighs an asset with an optional reply message, the local kernel state and the current time;
 * forRow weighs a whole row. text() puts the status label before the words, so "Writing failed"
 * reads "Failed: Writing failed".
 */
#include "WorkFixtures.h"

#include "work/WorkRow.h"
#include "work/WorkStatusResult.h"

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::workAsset;
using test::workNow;

// The asset was last updated age before workNow(). The cases at 120 and 121 s differ by one
// second, so workNow() has to give the same time here and in the forAsset call.
WorkAsset waitingFor(std::chrono::seconds age)
{
    WorkAsset asset = workAsset(QStringLiteral("a"));
    asset.processingStatus = QStringLiteral("processing");
    asset.progress = WorkRecordProgress{std::nullopt, QStringLiteral("waiting_for_computer")};
    asset.updatedAt = workNow() - age;
    return asset;
}

TEST(WorkStatusResultTest, TheFirstProbeThatAnswersDecides)
{
    struct Case {
        const char* name;
        std::function<WorkAsset()> asset;
        std::optional<WorkMessage> message;
        // Null means that no status is expected, as for a stopped failure; assetId must then be
        // empty too.
        const char* text;
    };
    const auto failedAs = [](const char* type, std::optional<QString> phase) {
        WorkAsset asset = workAsset(QStringLiteral("a"), QString::fromLatin1(type));
        asset.processingStatus = QStringLiteral("failed");
        asset.progress = WorkRecordProgress{std::move(phase)};
        return asset;
    };
    // Both limits are inclusive: waiting 120 s is still Working and 121 s needs the user; writing
    // 900 s is still Working and 901 s has failed.
    const Case cases[] = {
        {"waiting 120 s", [] { return waitingFor(120s); }, std::nullopt, "Working: Waiting for your computer"},
        {"waiting 121 s", [] { return waitingFor(121s); }, std::nullopt, "Needs you: Waiting for your computer"},
        {"a failed email draft", [&] { return failedAs("email", std::nullopt); }, std::nullopt, "Failed: Draft failed"},
        {"a failed memo", [&] { return failedAs("memo", std::nullopt); }, std::nullopt, "Failed: Writing failed"},
        {"a stopped failure", [&] { return failedAs("memo", QStringLiteral("stopped")); }, std::nullopt, nullptr},
        {"writing 900 s",
         [] {
             // waitingFor supplies the age and the processing status. Without the reset the asset
             // would still be waiting, which needs the user from 121 s on.
             WorkAsset asset = waitingFor(900s);
             asset.progress.reset();
             return asset;
         },
         std::nullopt, "Working: Writing"},
        {"writing 901 s",
         [] {
             WorkAsset asset = waitingFor(901s);
             asset.progress.reset();
             return asset;
         },
         std::nullopt, "Failed: Stopped responding"},
        {"a reply naming its tool", [] { return workAsset(QStringLiteral("a")); },
         WorkMessage{QStringLiteral("pending"), WorkRecordProgress{.toolName = QStringLiteral("search")}, workNow()},
         "Working: Running tool: search"},
        {"a question in the reply", [] { return workAsset(QStringLiteral("a")); },
         WorkMessage{QStringLiteral("done"), WorkRecordProgress{.phase = QStringLiteral("awaiting_user")}, workNow()},
         "Needs you: Waiting for you"},
        {"a packet building",
         [] {
             WorkAsset asset = workAsset(QStringLiteral("a"));
             asset.packetSummary = PacketRowSummary{QStringLiteral("p"), PacketState::building, 3, 7};
             return asset;
         },
         std::nullopt, "Working: Building 3 of 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer refers to the message inside the case, which outlives the call.
        const WorkStatusResult status = WorkStatusResult::forAsset(c.asset(), c.message ? &*c.message : nullptr,
                                                                   WorkSeen::empty(), WorkLocalRuntime::empty(), workNow());
        EXPECT_EQ(status.text(), c.text ? std::optional<QString>(QString::fromLatin1(c.text)) : std::nullopt);
        EXPECT_EQ(status.assetId, c.text ? std::optional<QString>(QStringLiteral("a")) : std::nullopt);
    }
}

TEST(WorkStatusResultTest, AKernelErrorOutranksAllButTheUser)
{
    WorkLocalRuntime runtime;
    // An error with empty text still counts as a failure; the words then say where the kernel
    // failed instead of quoting a message.
    runtime.errors.insert(QStringLiteral("a"), QString());
    runtime.running.insert(QStringLiteral("a"));
    runtime.starting.insert(QStringLiteral("a"));
    WorkAsset asset = waitingFor(10s);
    asset.draftState = QStringLiteral("outdated");
    WorkStatusResult status = WorkStatusResult::forAsset(asset, nullptr, WorkSeen::empty(), runtime, workNow());
    EXPECT_EQ(status.status, WorkStatus::failed);
    EXPECT_TRUE(status.words->startsWith(QStringLiteral("Kernel failed on this ")));
    // The facts that lost are kept as secondary details, the outdated draft before the running
    // kernel. The end of the text is left unchecked.
    EXPECT_TRUE(status.secondary->startsWith(QStringLiteral("May be out of date · Kernel running on this ")));
    runtime.errors.insert(QStringLiteral("a"), QStringLiteral("Mac mini crashed"));
    // 200 s is past the 120 s limit, so the asset needs the user, and that beats the error.
    status = WorkStatusResult::forAsset(waitingFor(200s), nullptr, WorkSeen::empty(), runtime, workNow());
    EXPECT_EQ(status.status, WorkStatus::needsYou);
    status = WorkStatusResult::forAsset(workAsset(QStringLiteral("a")), nullptr, WorkSeen::empty(), runtime, workNow());
    EXPECT_EQ(status.words, QStringLiteral("Kernel failed: Mac mini crashed")) << "the error's own words stay as they are";
}

TEST(WorkStatusResultTest, ARowTakesItsMostUrgentMemberAndEveryDetailOnce)
{
    WorkRow row;
    row.root = workAsset(QStringLiteral("root"));
    row.root.packetSummary = PacketRowSummary{QStringLiteral("p"), PacketState::planned, 3, 7};
    row.children = {workAsset(QStringLiteral("c1")), workAsset(QStringLiteral("c2"))};
    // Root and c1 carry the same summary, so "3 of 7 tasks" would show twice if details were not
    // merged.
    row.children[0].packetSummary = row.root.packetSummary;
    row.children[1].processingStatus = QStringLiteral("failed");
    row.task = test::workTask(QStringLiteral("t1"));
    row.task->processingStatus = QStringLiteral("pending");
    row.task->pendingOperations = {WorkPendingOperation{QStringLiteral("s1"), std::nullopt}};
    const auto statusOfRow = [&] {
        return WorkStatusResult::forRow(row, {}, WorkSeen::empty(), WorkLocalRuntime::empty(), workNow());
    };
    EXPECT_EQ(statusOfRow(), (WorkStatusResult{WorkStatus::failed, QStringLiteral("Writing failed"), QStringLiteral("3 of 7 tasks"),
                                               QStringLiteral("c2")}))
        << "pending operations ask nothing under a root that is not an engaged plan";
    // Under a plan the pending operation counts, and needing the user beats c2's failure. The
    // request comes from the task, so there is no asset id.
    row.root = test::workPlan(QStringLiteral("plan"), QStringLiteral("t1"), 2, true);
    EXPECT_EQ(statusOfRow().text(), QStringLiteral("Needs you: Confirm to continue"));
    EXPECT_EQ(statusOfRow().assetId, std::nullopt);
    // The pending operation and the failed c2 both have to go before the row can read as Working.
    row.task->pendingOperations.clear();
    row.children.pop_back();
    EXPECT_EQ(statusOfRow().text(), QStringLiteral("Working: Writing the plan"));
}

} // namespace
} // namespace keldra
