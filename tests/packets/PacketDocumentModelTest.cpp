/*
 * Drives PacketDocumentModel without network or file system: one fake answers the packet read,
 * another answers the packet root lookup and records each checkout it was asked about. The first
 * test checks how a repository is matched to a connection through the static pickCheckout. The
 * second keeps one model through a chain of loads, changing only what the fakes return in between.
 * Its steps depend on their order, because each expectation rests on the checkout and root left by
 * earlier loads.
 */
#include "packets/PacketDocumentModel.h"

#include "api/APIError.h"
#include "packets/BundledCLIPacketRoot.h"
#include "packets/PacketFetching.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace keldra {
namespace packet_document_model_test {

// Answers every read with `document`, or fails with `failure`.
class FixedFetcher : public PacketFetching {
public:
    QCoro::Task<std::optional<PacketDocument>> packet(QString) override
    {
        // The failure wins even when a document is set, so a test can switch to failing and back
        // without losing its document.
        if (failure)
            std::rethrow_exception(failure);
        // A copy: a member named in co_return is moved from by this compiler.
        std::optional<PacketDocument> answer = document;
        co_return answer;
    }
    std::optional<PacketDocument> document;
    std::exception_ptr failure;
};

class CountingResolver : public PacketRootResolving {
public:
    QCoro::Task<std::optional<PacketRootInfo>> packetRoot(QString checkout) const override
    {
        asked.push_back(checkout);
        co_return PacketRootInfo{checkout + "/.keldra/packets", QStringLiteral("default"), true, std::nullopt};
    }
    // Mutable because packetRoot is const in the interface, yet each call has to be recorded.
    mutable std::vector<QString> asked;
};

CodebaseConnection connection(const char* folder, std::optional<QString> identity, bool authorized)
{
    CodebaseConnection value;
    value.id = QUuid::createUuid();
    value.folderPath = QString::fromLatin1(folder);
    value.repositoryIdentity = std::move(identity);
    if (authorized)
        value.authorizedAt = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
    return value;
}

PacketDocument packetIn(std::optional<QString> repository, PacketState state)
{
    PacketDocument document;
    document.packet.id = QStringLiteral("p1");
    document.packet.state = state;
    if (repository)
        document.packet.repo = PacketRepo{*repository, std::nullopt};
    return document;
}

TEST(PacketDocumentModelTest, TheCheckoutIsTheAuthorizedConnectionOfTheSameRepository)
{
    const CodebaseConnection other = connection("/other", QStringLiteral("github.com/keldra/other"), true);
    const CodebaseConnection plain = connection("/plain", QStringLiteral("git@GitHub.com:Keldra/Threads.git"), false);
    const CodebaseConnection trusted = connection("/trusted", QStringLiteral("https://github.com/keldra/threads/"), true);
    const CodebaseConnection bare = connection("/bare", std::nullopt, true);
    const std::optional<QString> repository = QStringLiteral("github.com/keldra/threads");
    // The three spellings, scp style with capitals, https with a trailing slash, and bare host,
    // count as one repository. The authorized connection wins although the unauthorized match
    // stands before it in the list.
    EXPECT_EQ(PacketDocumentModel::pickCheckout(repository, {other, plain, trusted, bare}), trusted);
    EXPECT_EQ(PacketDocumentModel::pickCheckout(repository, {other, plain, bare}), plain) << "none authorized: the first";
    EXPECT_EQ(PacketDocumentModel::pickCheckout(repository, {other, bare}), std::nullopt);
    EXPECT_EQ(PacketDocumentModel::pickCheckout(std::nullopt, {plain, trusted}), std::nullopt);
}

TEST(PacketDocumentModelTest, TheRootIsFoundOnceForAPacketBeingBuiltAndDroppedWithItsCheckout)
{
    auto fetcher = std::make_shared<FixedFetcher>();
    auto resolver = std::make_shared<CountingResolver>();
    const CodebaseConnection checkout = connection("/code/threads", QStringLiteral("github.com/keldra/threads"), true);
    PacketDocumentModel model;
    const std::vector<CodebaseConnection> connections{checkout};
    // Captures by reference, so each call reads whatever document or failure the fetcher holds at
    // that moment.
    const auto load = [&] { test::runTask(model.load(fetcher, resolver, QStringLiteral("asset"), connections)); };

    fetcher->document = packetIn(QStringLiteral("github.com/keldra/threads"), PacketState::drafting);
    load();
    EXPECT_EQ(model.checkout(), checkout);
    EXPECT_EQ(model.root(), std::nullopt) << "a drafting packet has no root";

    fetcher->document = packetIn(QStringLiteral("github.com/keldra/threads"), PacketState::building);
    load();
    // The second load must reuse the root found by the first, which leaves exactly one entry in
    // the resolver's list.
    load();
    ASSERT_TRUE(model.root());
    EXPECT_EQ(model.root()->root, "/code/threads/.keldra/packets");
    EXPECT_EQ(resolver->asked, std::vector<QString>{"/code/threads"}) << "kept for the same checkout";

    fetcher->failure = std::make_exception_ptr(APIError::serverError(500, QStringLiteral("Nope"), std::nullopt));
    load();
    EXPECT_TRUE(model.document()) << "a failed read keeps the packet";
    EXPECT_TRUE(model.root());
    // With no connections, a load that picked again would end with no checkout. Keeping the old
    // one shows that a failed read changes nothing.
    test::runTask(model.load(fetcher, resolver, QStringLiteral("asset"), {}));
    EXPECT_EQ(model.checkout(), checkout) << "a failed read leaves the checkout as it was";
    EXPECT_TRUE(model.root());

    // Must be cleared first, since the fetcher looks at the failure before the document.
    fetcher->failure = nullptr;
    fetcher->document = packetIn(std::nullopt, PacketState::building);
    load();
    EXPECT_EQ(model.checkout(), std::nullopt);
    EXPECT_EQ(model.root(), std::nullopt) << "no repository, no root";

    fetcher->document = std::nullopt;
    load();
    // A successful read without a packet is no error: the phase moves to Memo.
    EXPECT_TRUE(std::holds_alternative<PacketReaderModel::Memo>(model.phase()));
}

} // namespace packet_document_model_test
} // namespace keldra
