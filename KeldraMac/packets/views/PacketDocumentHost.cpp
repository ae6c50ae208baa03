#include "packets/views/PacketDocumentHost.h"

#include "codebase/CodebaseConnection.h"
#include "core/Detached.h"
#include "packets/BundledCLIPacketRoot.h"
#include "packets/PacketAutoPush.h"
#include "packets/PacketDocumentModel.h"
#include "packets/PacketPullRequestSearch.h"
#include "packets/editing/PacketViewParts.h"
#include "packets/views/PacketReaderView.h"
#include "ui/Fonts.h"
#include "ui/MacRefreshButton.h"
#include "core/PlatformWords.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

PacketDocumentHost::PacketDocumentHost(QString assetID, QString revision, QWidget* classic, Services services,
                                       const Clock& clock, QWidget* parent)
    : PacketReaderHost(std::move(assetID), std::move(revision), classic, services.fetcher, {}, clock,
                       new PacketDocumentModel, parent)
    , services_(std::move(services))
    , autoPush_(new PacketAutoPush(clock, this))
{
    setObjectName(QStringLiteral("packet-document"));
}

PacketDocumentHost::~PacketDocumentHost() = default;

PacketDocumentModel& PacketDocumentHost::documentModel() const
{
    return static_cast<PacketDocumentModel&>(model());
}

QCoro::Task<void> PacketDocumentHost::load()
{
    return documentModel().load(services_.fetcher, services_.resolver, assetID(),
                                services_.connections ? services_.connections() : std::vector<CodebaseConnection>{});
}

QCoro::Task<void> PacketDocumentHost::refresh()
{
    if (!autoPush_->isOn())
        return load();
    autoPush_->pushNow();
    return []() -> QCoro::Task<void> { co_return; }();
}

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

void PacketDocumentHost::readerMade(PacketReaderView& reader)
{
    reader.setHeaderAccessory([this](QWidget* parent) { return makeSyncStatus(parent); });
    reader.setDocumentLayout(true);
    const auto showPlace = [this, &reader] {
        const std::optional<CodebaseConnection>& checkout = documentModel().checkout();
        reader.setPlace(checkout ? std::optional(checkout->folderPath) : std::nullopt, documentModel().root());
    };
    showPlace();
    connect(&documentModel(), &PacketDocumentModel::checkoutChanged, &reader, showPlace);
    connect(&documentModel(), &PacketDocumentModel::rootChanged, &reader, showPlace);
    if (services_.searcher)
        reader.setPullRequestSearch([this](PacketPullRequestSearch mode) { return searchPullRequests(mode); });
}

QWidget* PacketDocumentHost::makeSyncStatus(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* status = packet_views::label(QStringLiteral("packet-sync-status"), QString(), Fonts::system(11),
                                         Palette::tertiaryLabel, row);
    const auto showStatus = [this, status] {
        const std::optional<PacketPushOutcome>& outcome = autoPush_->outcome();
        status->setText(outcome ? outcome->statusText(autoPush_->now()) : QString());
        status->setAccessibleName(status->text());
        status->setStyleSheet(QStringLiteral("color: %1;").arg(
            (!outcome || outcome->isSynced() ? Palette::tertiaryLabel() : Palette::accent()).name(QColor::HexArgb)));
        status->setVisible(outcome.has_value());
    };
    showStatus();
    connect(autoPush_, &PacketAutoPush::outcomeChanged, status, showStatus);
    connect(autoPush_, &PacketAutoPush::nowChanged, status, showStatus);
    layout->addWidget(status);
    auto* button = new MacRefreshButton(false, [this] {
        detach(this, [this](Bound bound) { return bound(refresh()); }, QStringLiteral("packet refresh"));
    }, row);
    button->setObjectName(QStringLiteral("packet-refresh"));
    const auto showHelp = [this, button] {
        const QString help = autoPush_->isOn() ? tr("Send this Mac's changes and read the packet again")
                                               : tr("Read the packet again");
        button->setToolTip(PlatformWords::local(help));
        button->setAccessibleName(button->toolTip());
    };
    showHelp();
    connect(autoPush_, &PacketAutoPush::outcomeChanged, button, showHelp);
    layout->addWidget(button);
    return row;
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
    const QString packetID = document->packet.id;
    const qsizetype before = pullRequestCount();
    const std::shared_ptr<PacketPullRequestSearching> searcher = services_.searcher;
    const Bound bound(this);
    PacketPullRequestSearchOutcome outcome = co_await bound(searcher->search(packetID, mode));
    co_await bound(load());
    co_return PacketPullRequestSearchResult{std::move(outcome), std::max<qsizetype>(pullRequestCount() - before, 0)};
}

} // namespace keldra
