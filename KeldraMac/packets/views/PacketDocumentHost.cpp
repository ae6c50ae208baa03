/*
 * Connects a packet's model, its view and the folder's auto-push. load() fills the model from the
 * services, loaded() starts auto-push with load() as its way to read again, and leftScreen() stops
 * it. makePacketView() builds the view that showPacket() later updates, and model signals keep the
 * view's place current.
 */
#include "packets/views/PacketDocumentHost.h"

#include "codebase/CodebaseConnection.h"
#include "core/Detached.h"
#include "packets/BundledCLIPacketRoot.h"
#include "packets/PacketAutoPush.h"
#include "packets/PacketDocumentModel.h"
#include "packets/PacketPullRequestSearch.h"
#include "packets/views/PacketDocumentView.h"
#include "ui/Fonts.h"

#include <QLabel>

namespace keldra {

// The base takes its copy of services.fetcher before services is moved into services_, because
// bases are initialised before members.
PacketDocumentHost::PacketDocumentHost(QString assetID, QString revision, QWidget* classic, Services services,
                                       const Clock& clock, QWidget* parent)
    : PacketReaderHost(std::move(assetID), std::move(revision), classic, services.fetcher, {}, clock,
                       new PacketDocumentModel, parent)
    , services_(std::move(services))
    , autoPush_(new PacketAutoPush(clock, this))
{
    setObjectName(QStringLiteral("packet-document-host"));
    failureNote()->setFont(Fonts::system(11));
    failureNote()->setContentsMargins(24, 8, 24, 8);
}

PacketDocumentHost::~PacketDocumentHost() = default;

// The cast holds because the constructor hands the base a PacketDocumentModel.
PacketDocumentModel& PacketDocumentHost::documentModel() const
{
    return static_cast<PacketDocumentModel&>(model());
}

QCoro::Task<void> PacketDocumentHost::load()
{
    return documentModel().load(services_.fetcher, services_.resolver, assetID(),
                                services_.connections ? services_.connections() : std::vector<CodebaseConnection>{});
}

// Without a document there is no packet to push, so auto-push is not started.
void PacketDocumentHost::loaded()
{
    const PacketDocument* document = model().document();
    if (!document)
        return;
    autoPush_->start(document->packet, services_.pusher, [this] { return load(); });
}

void PacketDocumentHost::leftScreen()
{
    autoPush_->stop();
}

QWidget* PacketDocumentHost::makePacketView(const PacketDocument& document)
{
    // searchPullRequests stays empty without a searcher, which is how the view learns to offer no
    // search.
    PacketDocumentView::Actions actions{.reload = [this] { return load(); }, .editPullRequest = pullRequestEdit()};
    if (services_.searcher)
        actions.searchPullRequests = [this](PacketPullRequestSearch mode) { return searchPullRequests(mode); };
    // view_ is set before followEditing() and showPlace, since both callbacks use it.
    view_ = new PacketDocumentView(document, std::move(actions), *autoPush_, clock(), this);
    followEditing(view_, [this](std::optional<PacketEditingActions> editing) { view_->setEditing(std::move(editing)); });
    const auto showPlace = [this] {
        const std::optional<CodebaseConnection>& checkout = documentModel().checkout();
        view_->setPlace(checkout ? std::optional(checkout->folderPath) : std::nullopt, documentModel().root());
    };
    // The signals tell of later changes, so the place already known is set here once. With view_
    // as their context, both connections end when the view is destroyed.
    showPlace();
    connect(&documentModel(), &PacketDocumentModel::checkoutChanged, view_, showPlace);
    connect(&documentModel(), &PacketDocumentModel::rootChanged, view_, showPlace);
    return view_;
}

// Needs makePacketView() to have run, as view_ is null until then.
void PacketDocumentHost::showPacket(const PacketDocument& document)
{
    view_->setDocument(document);
}

qsizetype PacketDocumentHost::pullRequestCount() const
{
    const PacketDocument* document = model().document();
    return document && document->packet.pullRequests ? qsizetype(document->packet.pullRequests->size()) : 0;
}

QCoro::Task<PacketPullRequestSearchResult> PacketDocumentHost::searchPullRequests(PacketPullRequestSearch mode)
{
    const PacketDocument* document = model().document();
    if (!services_.searcher || !document)
        co_return PacketPullRequestSearchResult{PacketPullRequestSearchOutcome::failed(tr("The search failed")), 0};
    // The ID, the count and the searcher are taken before the first co_await, because the document
    // pointer may not outlast the waits.
    const QString packetID = document->packet.id;
    const qsizetype before = pullRequestCount();
    const std::shared_ptr<PacketPullRequestSearching> searcher = services_.searcher;
    const Bound bound(this);
    PacketPullRequestSearchOutcome outcome = co_await bound(searcher->search(packetID, mode));
    // The packet is read again whatever the outcome was. Going from 2 pull requests to 3 reports 1
    // gained; going from 3 to 2 reports 0, not -1.
    co_await bound(load());
    co_return PacketPullRequestSearchResult{std::move(outcome), std::max<qsizetype>(pullRequestCount() - before, 0)};
}

} // namespace keldra
