// The packet calls as sent to the stand-in, and the stand-in's answers to them.

#include "api/APIError.h"
#include "api/catalog/PacketEndpoints.h"
#include "devserver/PacketRoutes.h"
#include "support/RunTask.h"
#include "support/SentRequest.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

const QString handedOff = QString::fromLatin1(devserver::handedOffPacketAssetId);
const QString archived = QString::fromLatin1(devserver::archivedPacketAssetId);

class PacketEndpointsTest : public ::testing::Test {
protected:
    // Each test gets its own fixture and so its own seeded backend; edits made in one test do not
    // reach the next.
    void SetUp() override { backend.server().seedDemoShapes("demo-user"); }

    // Returns a temporary that lives until the end of the full expression. The calls below run
    // their task within that expression; a task stored for later would outlast the object it was
    // started on.
    PacketEndpoints packets() { return PacketEndpoints(backend.client()); }

    std::optional<PacketDocument> read(const QString& id) { return runTask(packets().packet(id)); }

    // The status and error code the call failed with; 0 when it did not.
    std::pair<int, QString> failure(QCoro::Task<PacketDocument> call)
    {
        try {
            runTask(std::move(call));
        } catch (const APIError& error) {
            return {error.statusCode(), error.payload() ? error.payload()->code.value_or(QString()) : QString()};
        }
        return {0, {}};
    }
    int failureStatus(QCoro::Task<PacketDocument> call) { return failure(std::move(call)).first; }

    test::TestBackend backend;
};

TEST_F(PacketEndpointsTest, APacketIsReadByItsAssetAndNoneWithoutOne)
{
    const std::optional<PacketDocument> document = read(handedOff);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->packet.state, PacketState::handedOff);
    EXPECT_EQ(document->packet.name, "threads-drafts");
    test::expectOneRequest(backend.server().requests("GET", "/api/private/mobile/assets/asset-demo-packet/packet"), "GET",
                           "/api/private/mobile/assets/asset-demo-packet/packet", "", "");
    // An asset without a packet is a normal answer, read as nullopt and not thrown as an error.
    EXPECT_EQ(read(QString::fromLatin1(devserver::packetlessDesignAssetId)), std::nullopt);
}

TEST_F(PacketEndpointsTest, PullRequestsAreAddedConfirmedAndRemoved)
{
    const QString link = QStringLiteral("https://github.com/keldra/threads/pull/43");
    const std::string path = "/api/private/mobile/assets/asset-demo-packet/packet/pull-requests";
    PacketDocument added = runTask(packets().editPullRequest(handedOff, PacketPullRequestAction::add, link));
    test::expectOneRequest(backend.server().requests("PUT", path), "PUT", path, "",
                           R"({"action":"add","url":"https://github.com/keldra/threads/pull/43"})");
    // The seeded packet already holds one pull request, so adding one makes two. The new one is
    // last, and its number 43 is read from the link.
    ASSERT_EQ(added.packet.pullRequests->size(), 2u);
    EXPECT_EQ(added.packet.pullRequests->back().number, 43);

    // Copied out of the first answer, because the next two calls address the pull request by its
    // link.
    const QString seeded = added.packet.pullRequests->front().url;
    PacketDocument confirmed = runTask(packets().editPullRequest(handedOff, PacketPullRequestAction::confirm, seeded));
    EXPECT_TRUE(confirmed.packet.pullRequests->front().confirmed);
    PacketDocument removed = runTask(packets().editPullRequest(handedOff, PacketPullRequestAction::remove, seeded));
    ASSERT_EQ(removed.packet.pullRequests->size(), 1u);
    // A separate read must match the answer to the edit, which shows that the change was stored
    // and not just echoed.
    EXPECT_EQ(read(handedOff)->packet.pullRequests, removed.packet.pullRequests);

    EXPECT_EQ(failureStatus(packets().editPullRequest(handedOff, PacketPullRequestAction::add,
                                                      QStringLiteral("https://example.com/pull/1"))),
              422);
    // The link was accepted for the other packet, so the 409 comes from the packet being archived.
    EXPECT_EQ(failureStatus(packets().editPullRequest(archived, PacketPullRequestAction::add, link)), 409);
}

TEST_F(PacketEndpointsTest, AFileSavesAgainstItsBaseHashOnly)
{
    const PacketDocument before = *read(handedOff);
    // Refers into the first read, which stays unchanged. Its hash is the valid base for the first
    // save and a stale one for the second.
    const PacketFile& design = before.files[1];
    ASSERT_EQ(design.path, "design.md");
    const QString text = design.content + QStringLiteral("\n## Risks\n\nNone.\n");
    const PacketDocument saved = runTask(packets().saveFile(handedOff, design.path, text, design.contentHash));
    EXPECT_EQ(saved.files[1].content, text);
    EXPECT_NE(saved.files[1].contentHash, design.contentHash);
    const auto structure = std::find_if(saved.structure->begin(), saved.structure->end(),
                                        [](const PacketFileStructure& s) { return s.path == "design.md"; });
    ASSERT_NE(structure, saved.structure->end());
    // The list must be present and empty; an unset optional would not compare equal.
    EXPECT_EQ(structure->missingHeadings, std::optional(std::vector<QString>{}));

    // Sends the old hash again after the save above has replaced it, so the order of the two saves
    // is what makes this a conflict.
    EXPECT_EQ(failure(packets().saveFile(handedOff, design.path, QStringLiteral("x"), design.contentHash)),
              std::make_pair(409, QStringLiteral("conflict")));
    const PacketDocument old = *read(archived);
    // Uses the current hash, so a stale base cannot be the reason and the code is archived, not
    // conflict.
    EXPECT_EQ(failure(packets().saveFile(archived, old.files[0].path, QStringLiteral("x"), old.files[0].contentHash)),
              std::make_pair(409, QStringLiteral("archived")));
}

TEST_F(PacketEndpointsTest, AnArchivedPacketKeepsItsTasks)
{
    const PacketDocument before = *read(archived);
    EXPECT_EQ(before.packet.progress, (PacketProgress{3, 2}));
    EXPECT_EQ(failure(packets().setTask(archived, QStringLiteral("T-3"), true)),
              std::make_pair(409, QStringLiteral("archived")));
    const std::string path = "/api/private/mobile/assets/asset-demo-packet-archived/packet/task";
    EXPECT_EQ(backend.server().requests("PUT", path).back().body, R"({"taskId":"T-3","done":true})");
    // Equal to the pair read before the call, so the refused tick left no trace.
    EXPECT_EQ(read(archived)->packet.progress, (PacketProgress{3, 2}));
}

} // namespace
} // namespace keldra
