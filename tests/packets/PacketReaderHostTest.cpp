// The packet reader host over the stand-in's seeded packets and over fetchers whose answers the
// test releases one at a time.

#include "api/APIError.h"
#include "api/catalog/PacketEndpoints.h"
#include "core/Detached.h"
#include "devserver/PacketRoutes.h"
#include "packets/APIPacketFetcher.h"
#include "packets/PacketReaderModel.h"
#include "packets/views/PacketPullRequestsSection.h"
#include "packets/views/PacketReaderHost.h"
#include "packets/views/PacketReaderView.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "ui/Palette.h"

#include "sandcell/NextTimeout.h"
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace keldra {
namespace {

using test::waitUntil;

// The name is what tells one answer from another in these tests. A drafting packet has no
// hand-off, so a test that needs that tab must change the state first.
PacketDocument packetNamed(const QString& name)
{
    PacketDocument document;
    document.packet.name = name;
    document.packet.state = PacketState::drafting;
    return document;
}

// One answer per call, each held until the test releases it.
class GatedFetcher : public PacketFetching {
public:
    // Shared by the waiting coroutine and the test, so either may let go first. If both a failure
    // and a document are set, the failure wins.
    struct Call {
        // The timer stays stopped until answer or fail starts it, which is what holds the read
        // open.
        std::shared_ptr<QTimer> gate = std::make_shared<QTimer>();
        std::optional<PacketDocument> document;
        std::exception_ptr failure;
        // Set by the coroutine itself just before it throws or returns, so the helpers can wait
        // for it.
        bool ended = false;
    };

    // In the order the reads began. Ended calls stay in place, so calls[1] is the second read for
    // the whole test, whichever ends first.
    std::deque<std::shared_ptr<Call>> calls;

    QCoro::Task<std::optional<PacketDocument>> packet(QString) override
    {
        auto call = std::make_shared<Call>();
        call->gate->setSingleShot(true);
        // Recorded before the wait. A QCoro task runs at once up to its first suspension, so a
        // test can count the call as soon as the load has started, without turning the event loop.
        calls.push_back(call);
        co_await sandcell::NextTimeout(call->gate.get());
        call->ended = true;
        if (call->failure)
            std::rethrow_exception(call->failure);
        co_return call->document;
    }

    // The document must be in place before the gate starts, as the coroutine reads it when it
    // resumes. A zero timeout still fires only from the event loop, so waitUntil has to turn it;
    // on return the read has ended.
    static void answer(Call& call, std::optional<PacketDocument> document)
    {
        call.document = std::move(document);
        call.gate->start(0);
        waitUntil([&] { return call.ended; });
    }

    // Works as answer does, but the stored exception is rethrown inside the fetcher's coroutine
    // and reaches the loader as a failed read would.
    static void fail(Call& call, std::exception_ptr failure)
    {
        call.failure = std::move(failure);
        call.gate->start(0);
        waitUntil([&] { return call.ended; });
    }
};

// A gated fetcher whose file edits answer at once with the packet they hold.
class EditingFetcher : public GatedFetcher, public PacketFileEditing {
public:
    // Set this before starting a save; the arguments of the edit have no influence on what comes
    // back.
    PacketDocument saved;

    QCoro::Task<PacketDocument> saveFile(QString, QString, QString, QString) override { co_return saved; }
    QCoro::Task<PacketDocument> setTask(QString, QString, bool) override { co_return saved; }
};

// Carries no payload, so whatever reads this error has only the status and the message to go by.
std::exception_ptr serverError(int status)
{
    return std::make_exception_ptr(APIError::serverError(status, QStringLiteral("Nope"), std::nullopt));
}

class PacketReaderHostTest : public ::testing::Test {
protected:
    // Builds and shows a host on a fixed first revision. With a gated fetcher the first read is
    // already waiting when this returns. A second call replaces the host, so references from an
    // earlier one must not be used after it.
    PacketReaderHost& host(std::shared_ptr<PacketFetching> fetcher, const QString& assetID = QStringLiteral("asset-1"))
    {
        auto* classic = new QLabel(QStringLiteral("The document's own text"));
        classic->setObjectName(QStringLiteral("classic"));
        host_ = std::make_unique<PacketReaderHost>(assetID, QStringLiteral("1700000000.0"), classic, std::move(fetcher),
                                                   nullptr, clock);
        host_->resize(700, 600);
        // A child of a hidden window never reports isVisible, so the visibility checks need the
        // host shown.
        host_->show();
        return *host_;
    }

    // Declared before the host, so it is destroyed after the host that was given it.
    test::TestClock clock;
    std::unique_ptr<PacketReaderHost> host_;
};

TEST_F(PacketReaderHostTest, TheSeededHandedOffPacketOpensOnItsDesign)
{
    test::TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    PacketReaderHost& shown =
        host(std::make_shared<APIPacketFetcher>(backend.sharedClient()), QString::fromLatin1(devserver::handedOffPacketAssetId));
    // The packet arrives through the client some turns of the event loop later. This is an ASSERT
    // because the lines below dereference the reader.
    ASSERT_TRUE(waitUntil([&] { return shown.reader() != nullptr; }));
    EXPECT_FALSE(shown.classic()->isVisible());
    EXPECT_FALSE(shown.failureNote()->isVisible());
    EXPECT_EQ(shown.reader()->document().packet.name, "threads-drafts");
    EXPECT_EQ(shown.reader()->currentTab(), PacketTab::part(PacketPart::design));
    // The backend client edits pull requests, so the section offers Add.
    ASSERT_TRUE(shown.reader()->pullRequests() == nullptr);
    // The pull-request section belongs to the hand-off tab, so it exists only once that tab has
    // been selected.
    shown.reader()->select(PacketTab::handoff());
    ASSERT_TRUE(shown.reader()->pullRequests());
    EXPECT_TRUE(shown.reader()->pullRequests()->findChild<QWidget*>(QStringLiteral("packet-pr-add")));
}

TEST_F(PacketReaderHostTest, ADocumentWithoutAPacketShowsOnlyItsOwnView)
{
    test::TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    PacketReaderHost& shown =
        host(std::make_shared<APIPacketFetcher>(backend.sharedClient()), QString::fromLatin1(devserver::packetlessDesignAssetId));
    // Waits for the phase, not for the missing reader: the reader is null from the start, so
    // waiting on it would pass before any answer came.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<PacketReaderModel::Memo>(shown.model().phase()); }));
    EXPECT_TRUE(shown.classic()->isVisible());
    EXPECT_FALSE(shown.failureNote()->isVisible());
    EXPECT_EQ(shown.reader(), nullptr);
}

TEST_F(PacketReaderHostTest, AFailedFirstLoadNotesItAboveTheDocumentAndALaterOneKeepsThePacket)
{
    auto fetcher = std::make_shared<GatedFetcher>();
    PacketReaderHost& shown = host(fetcher);
    ASSERT_EQ(fetcher->calls.size(), 1u);
    GatedFetcher::fail(*fetcher->calls[0], serverError(500));
    EXPECT_TRUE(shown.failureNote()->isVisible());
    // The note joins its own opening to the text of the error, so the status 500 and the server's
    // "Nope" both reach the user.
    EXPECT_EQ(shown.failureNote()->text(), "This draft's packet couldn't be read: Server error (500): Nope");
    EXPECT_EQ(shown.failureNote()->palette().color(QPalette::WindowText), Palette::mutedInk());
    EXPECT_TRUE(shown.classic()->isVisible());

    // A new revision starts a second read, and its success has to take the note away as well as
    // bring the reader.
    shown.setRevision(QStringLiteral("1700000001.0"));
    ASSERT_EQ(fetcher->calls.size(), 2u);
    GatedFetcher::answer(*fetcher->calls[1], packetNamed(QStringLiteral("drafts")));
    EXPECT_FALSE(shown.failureNote()->isVisible());
    ASSERT_TRUE(shown.reader());

    // The third read fails with a packet already on screen. The packet stays and no note appears,
    // unlike after the first failure.
    shown.setRevision(QStringLiteral("1700000002.0"));
    GatedFetcher::fail(*fetcher->calls[2], serverError(500));
    EXPECT_FALSE(shown.failureNote()->isVisible());
    EXPECT_TRUE(shown.reader()->isVisible());
    EXPECT_EQ(shown.reader()->document().packet.name, "drafts");
}

TEST_F(PacketReaderHostTest, AFailedReadIsReadAgainWhenTheDocumentComesBack)
{
    auto fetcher = std::make_shared<GatedFetcher>();
    PacketReaderHost& shown = host(fetcher);
    GatedFetcher::fail(*fetcher->calls[0], serverError(500));
    ASSERT_TRUE(shown.failureNote()->isVisible());
    // The revision is the same throughout, so the second read comes from the failure before and
    // the widget being shown again.
    shown.hide();
    shown.show();
    ASSERT_EQ(fetcher->calls.size(), 2u);
    GatedFetcher::answer(*fetcher->calls[1], packetNamed(QStringLiteral("drafts")));
    EXPECT_FALSE(shown.failureNote()->isVisible());
    ASSERT_TRUE(shown.reader());
    EXPECT_EQ(shown.reader()->document().packet.name, "drafts");
}

TEST_F(PacketReaderHostTest, OnlyANewRevisionReloadsAndASupersededAnswerIsDropped)
{
    auto fetcher = std::make_shared<GatedFetcher>();
    PacketReaderHost& shown = host(fetcher);
    // This is the revision the host was built with, so it must not start another read.
    shown.setRevision(QStringLiteral("1700000000.0"));
    ASSERT_EQ(fetcher->calls.size(), 1u);
    // The first read is still held at its gate, so two are now under way for different revisions.
    shown.setRevision(QStringLiteral("1700000005.0"));
    ASSERT_EQ(fetcher->calls.size(), 2u);
    GatedFetcher::answer(*fetcher->calls[1], packetNamed(QStringLiteral("newer")));
    // The first load ends last; the document it asked about has changed since.
    GatedFetcher::answer(*fetcher->calls[0], packetNamed(QStringLiteral("older")));
    // Both reads have ended here, so the older answer has had its chance to overwrite the newer
    // one.
    ASSERT_TRUE(shown.model().document());
    EXPECT_EQ(shown.model().document()->packet.name, "newer");
}

TEST_F(PacketReaderHostTest, ARefreshWithTheSamePacketChangesNothing)
{
    auto fetcher = std::make_shared<GatedFetcher>();
    PacketReaderHost& shown = host(fetcher);
    GatedFetcher::answer(*fetcher->calls[0], packetNamed(QStringLiteral("drafts")));
    int changes = 0;
    // Connected after the first answer, so the change from loading to a packet is not counted.
    QObject::connect(&shown.model(), &PacketReaderModel::phaseChanged, [&] { ++changes; });
    // A refresh reads again without a new revision. The answer equals the packet shown, so the
    // refreshing flag goes up and down while the phase stays silent.
    shown.reader()->refresh();
    EXPECT_TRUE(shown.reader()->isRefreshing());
    GatedFetcher::answer(*fetcher->calls[1], packetNamed(QStringLiteral("drafts")));
    EXPECT_TRUE(waitUntil([&] { return !shown.reader()->isRefreshing(); }));
    EXPECT_EQ(changes, 0);
}

TEST_F(PacketReaderHostTest, AFetcherThatCannotEditGivesAReadOnlySection)
{
    auto fetcher = std::make_shared<GatedFetcher>();
    PacketReaderHost& shown = host(fetcher);
    PacketDocument handedOff = packetNamed(QStringLiteral("drafts"));
    // A done packet has a hand-off tab with its pull-request section, which the drafting state
    // would not give.
    handedOff.packet.state = PacketState::done;
    GatedFetcher::answer(*fetcher->calls[0], handedOff);
    shown.reader()->select(PacketTab::handoff());
    ASSERT_TRUE(shown.reader()->pullRequests());
    // GatedFetcher implements reading only, so the section is there but has no Add button.
    EXPECT_EQ(shown.reader()->pullRequests()->findChild<QWidget*>(QStringLiteral("packet-pr-add")), nullptr);
}

// The backend client also writes packet files, but the reader lends that to nobody: the design is
// one document-style text with no Edit, as the packet's own document is where files are edited.
TEST_F(PacketReaderHostTest, AFetcherThatWritesFilesStillGivesAReaderThatOnlyReadsThem)
{
    test::TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    PacketReaderHost& shown =
        host(std::make_shared<APIPacketFetcher>(backend.sharedClient()), QString::fromLatin1(devserver::handedOffPacketAssetId));
    ASSERT_TRUE(waitUntil([&] { return shown.reader() != nullptr; }));
    // Without sections in the design, the checks below for missing section widgets would pass for
    // the wrong reason.
    ASSERT_TRUE(shown.reader()->document().structure.has_value()) << "the design has sections to split into";
    EXPECT_EQ(shown.reader()->currentTab(), PacketTab::part(PacketPart::design));
    EXPECT_EQ(shown.reader()->body()->objectName(), "packet-part-text");
    for (const char* name : {"packet-sections", "packet-edit-file"})
        EXPECT_EQ(shown.reader()->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // Matched by prefix, so a heading with any ending to its name would be caught.
    const QList<QWidget*> headings =
        shown.reader()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^packet-heading-")));
    EXPECT_TRUE(headings.isEmpty()) << "a section title opens no editor";
}

TEST(PacketReaderModelTest, ALoadStartedBeforeASaveDoesNotBringTheOldPacketBack)
{
    auto fetcher = std::make_shared<EditingFetcher>();
    fetcher->saved = packetNamed(QStringLiteral("saved"));
    PacketReaderModel model;
    model.setPhase(PacketReaderModel::Packet{packetNamed(QStringLiteral("before"))});
    // Detached, so the test goes on while the load waits at its gate. The count below confirms
    // that it began before the save.
    detach([&]() -> QCoro::Task<void> { co_await model.load(fetcher, QStringLiteral("a")); }, QStringLiteral("test"));
    ASSERT_EQ(fetcher->calls.size(), 1u);
    // The edit answers without waiting, so the save is finished here while the older load is still
    // open.
    const PacketFileSave result = test::runTask(
        model.saveFile(fetcher, fetcher, QStringLiteral("a"), QStringLiteral("design.md"), QStringLiteral("x"), QStringLiteral("h")));
    EXPECT_EQ(result, PacketFileSave{PacketFileSave::Saved{}});
    // The load now brings the packet as it was before the save. The model must drop it, or the
    // user would see the saved change vanish.
    GatedFetcher::answer(*fetcher->calls[0], packetNamed(QStringLiteral("before")));
    ASSERT_NE(model.document(), nullptr);
    EXPECT_EQ(model.document()->packet.name, "saved");
}

TEST(PacketReaderModelTest, RefusedSavesReadAsTheirSentences)
{
    // Each refusal has the same status, 409, and differs only in the payload's code, so the code
    // alone must pick the result.
    const auto refused = [](const char* code) {
        return std::make_exception_ptr(
            APIError::serverError(409, QStringLiteral("No"), ServerErrorPayload{QStringLiteral("No"), QString::fromLatin1(code), {}}));
    };
    const auto failed = [](const char* message) {
        return std::optional(PacketFileSave{PacketFileSave::Failed{QString::fromLatin1(message)}});
    };
    // A conflict gives no failure at all, so a caller has to handle the empty result as a case of
    // its own.
    EXPECT_EQ(fileSaveFailure(refused("conflict")), std::nullopt);
    EXPECT_EQ(fileSaveFailure(refused("archived")), failed("This packet is archived, so it can't be changed."));
    EXPECT_EQ(fileSaveFailure(refused("other")), failed("Couldn't save. Try again."));
    // With no payload there is no code to read, and the general sentence is used, as it is for an
    // unknown code or a network error.
    EXPECT_EQ(fileSaveFailure(serverError(500)), failed("Couldn't save. Try again."));
    EXPECT_EQ(fileSaveFailure(std::make_exception_ptr(APIError::networkError(nullptr))), failed("Couldn't save. Try again."));
}

TEST(PacketReaderModelTest, PullRequestEditFailuresReadAsTheSectionsSentences)
{
    const QString notALink = QStringLiteral("That is not a GitHub pull request link.");
    const QString tryAgain = QStringLiteral("Couldn't update the pull requests. Try again.");
    // Only 400 and 422 blame the link. Any other status here, a network error and an exception
    // that is no APIError ask the user to try again.
    const std::vector<std::pair<std::exception_ptr, QString>> cases{
        {serverError(400), notALink},
        {serverError(422), notALink},
        {serverError(500), tryAgain},
        {serverError(404), tryAgain},
        {std::make_exception_ptr(APIError::networkError(nullptr)), tryAgain},
        {std::make_exception_ptr(std::runtime_error("boom")), tryAgain},
    };
    for (const auto& [error, sentence] : cases)
        EXPECT_EQ(pullRequestEditMessage(error), sentence);
}

TEST(PacketReaderModelTest, AnEqualPhaseTellsNobody)
{
    PacketReaderModel model;
    int changes = 0;
    QObject::connect(&model, &PacketReaderModel::phaseChanged, [&] { ++changes; });
    model.setPhase(PacketReaderModel::Loading{});
    model.setPhase(PacketReaderModel::Failed{QStringLiteral("a")});
    model.setPhase(PacketReaderModel::Failed{QStringLiteral("a")});
    model.setPhase(PacketReaderModel::Failed{QStringLiteral("b")});
    // A new model is already Loading, so the first call is silent. Failed "a" signals, its repeat
    // does not, and Failed "b" does because its text differs: two in all.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace keldra
