// Design documents on the document screen over the stand-in: one with a packet reads in the
// packet reader, one without keeps its own text, and every other kind never asks for a packet.

#include "DocumentScreenFixture.h"
#include "devserver/PacketRoutes.h"
#include "documents/DocumentRowFollower.h"
#include "packets/PacketReaderModel.h"
#include "packets/views/PacketReaderHost.h"
#include "packets/views/PacketReaderView.h"
#include "support/ScreenshotLightAndDark.h"

#include <QApplication>
#include <QLabel>

namespace keldra {
namespace {

class DesignReaderScreenTest : public DocumentScreenFixture {
protected:
    // Counts the packet requests that reached the server for one asset, which lets a test prove
    // that none was sent as well as that one was.
    std::size_t packetReads(const char* assetId) const
    {
        return server->requests("GET", std::string("/api/private/mobile/assets/") + assetId + "/packet").size();
    }
};

TEST_F(DesignReaderScreenTest, ADesignWithAPacketOpensInThePacketReader)
{
    open(devserver::handedOffPacketAssetId);
    // The host appears first and its reader later, so both are awaited; the assertion is fatal
    // because the lines below dereference them.
    ASSERT_TRUE(waitUntil([&] { return screen->packetReader() && screen->packetReader()->reader(); }, syncWait));
    PacketReaderHost& host = *screen->packetReader();
    EXPECT_FALSE(host.classic()->isVisible());
    EXPECT_EQ(host.reader()->document().packet.name, "threads-drafts");
    // The revision is derived from the asset's updatedAt, so a changed document gives a different
    // one.
    EXPECT_EQ(host.revision(), designReaderRevision(tab().asset()->updatedAt));
    QApplication::processEvents();
    test::screenshotsLightAndDark(*screen, QStringLiteral("document-packet-reader"));
}

TEST_F(DesignReaderScreenTest, ADesignWithoutAPacketKeepsItsText)
{
    open(devserver::packetlessDesignAssetId);
    // Two waits are needed: the count shows that the request arrived, the phase that its answer
    // has been handled. Checking visibility after the first alone would race with the reply.
    ASSERT_TRUE(waitUntil([&] { return packetReads(devserver::packetlessDesignAssetId) == 1; }, syncWait));
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<PacketReaderModel::Memo>(screen->packetReader()->model().phase()); },
                          syncWait));
    EXPECT_TRUE(screen->packetReader()->classic()->isVisible());
    // Having no packet is an ordinary outcome, not a failure to report.
    EXPECT_FALSE(screen->packetReader()->failureNote()->isVisible());
}

TEST_F(DesignReaderScreenTest, OtherKindsNeverAskForAPacket)
{
    open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset().has_value(); }, syncWait));
    // An absent request cannot be waited for, so pending events get a turn after the asset has
    // arrived and before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(screen->packetReader(), nullptr);
    EXPECT_EQ(packetReads("asset-demo-brief"), 0u);
}

TEST(DesignReaderRevisionTest, IsTheShortestDecimalOfTheSecondsWithAPoint)
{
    using std::chrono::microseconds;
    struct Case {
        microseconds since1970;
        const char* revision;
    };
    // Microseconds are divided by a million: 1'700'000'000'123'000 gives 1700000000.123, with the
    // trailing zeros dropped. Whole seconds still keep one decimal, so zero reads 0.0.
    for (const Case& c : {Case{microseconds(1'700'000'000'000'000), "1700000000.0"},
                          Case{microseconds(1'700'000'000'500'000), "1700000000.5"},
                          Case{microseconds(1'700'000'000'123'000), "1700000000.123"}, Case{microseconds(0), "0.0"}})
        EXPECT_EQ(designReaderRevision(Timestamp(c.since1970)), c.revision);
}

} // namespace
} // namespace keldra
