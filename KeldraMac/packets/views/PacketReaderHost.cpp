/*
 * Swaps between an ordinary widget and a packet view as the model's phase changes. A show, or a
 * new revision while visible, starts a load through the model, and phaseChanged then brings
 * control to showPhase, which sets what is seen. loadedRevision_ links these events: it is set as
 * a load starts and emptied when the model is superseded, so the next show loads again. Edits go
 * through the same model, if the fetcher also implements the matching editing interface.
 */
#include "packets/views/PacketReaderHost.h"

#include "core/Detached.h"
#include "packets/PacketFetching.h"
#include "packets/PacketReaderModel.h"
#include "packets/views/PacketReaderView.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

PacketReaderHost::PacketReaderHost(QString assetID, QString revision, QWidget* classic,
                                   std::shared_ptr<PacketFetching> fetcher, std::function<void()> onEditDesign,
                                   const Clock& clock, QWidget* parent)
    : PacketReaderHost(std::move(assetID), std::move(revision), classic, std::move(fetcher), std::move(onEditDesign),
                       clock, nullptr, parent)
{
}

PacketReaderHost::PacketReaderHost(QString assetID, QString revision, QWidget* classic,
                                   std::shared_ptr<PacketFetching> fetcher, std::function<void()> onEditDesign,
                                   const Clock& clock, PacketReaderModel* model, QWidget* parent)
    : QWidget(parent)
    , assetID_(std::move(assetID))
    , revision_(std::move(revision))
    , classic_(classic)
    , fetcher_(std::move(fetcher))
    , onEditDesign_(std::move(onEditDesign))
    , clock_(clock)
    , model_(model ? model : new PacketReaderModel)
{
    // Handed in or made here, the model becomes a child of the host and is destroyed with it.
    model_->setParent(this);
    setObjectName(QStringLiteral("packet-reader-host"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    note_ = packet_views::label(QStringLiteral("packet-read-failed"), QString(), Fonts::system(12), Palette::mutedInk,
                                this, true);
    note_->setContentsMargins(16, 8, 16, 8);
    note_->hide();
    layout_->addWidget(note_);
    if (classic_)
        layout_->addWidget(classic_, 1);
    connect(model_, &PacketReaderModel::phaseChanged, this, &PacketReaderHost::showPhase);
}

PacketReaderHost::~PacketReaderHost() = default;

void PacketReaderHost::setRevision(QString revision)
{
    if (revision == revision_)
        return;
    revision_ = std::move(revision);
    model_->supersede();
    // Emptied so that a hidden host, which starts nothing here, loads the new revision on its next
    // show.
    loadedRevision_.reset();
    if (isVisible())
        startLoad();
}

QCoro::Task<void> PacketReaderHost::load()
{
    return model_->load(fetcher_, assetID_);
}

void PacketReaderHost::startLoad()
{
    // Marked before the answer arrives, so a show during the load starts no second one. It records
    // a start, not a success: after a failure, showing again loads only once this has been reset.
    loadedRevision_ = revision_;
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            co_await bound(load());
            loaded();
        },
        QStringLiteral("PacketReaderHost"));
}

void PacketReaderHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An empty loadedRevision_ differs from every revision, so the first show loads; a window
    // restored from minimised still matches and does not.
    if (loadedRevision_ != revision_)
        startLoad();
}

void PacketReaderHost::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous means the window system hid the window, as when it is minimised; the load and
    // its result are then kept.
    if (event->spontaneous())
        return;
    // Off screen the load is dropped; coming back loads again.
    model_->supersede();
    loadedRevision_.reset();
    leftScreen();
}

void PacketReaderHost::showPhase()
{
    const PacketReaderModel::Phase& phase = model_->phase();
    const auto* failed = std::get_if<PacketReaderModel::Failed>(&phase);
    note_->setText(failed ? tr("This draft's packet couldn't be read: %1").arg(failed->message) : QString());
    note_->setAccessibleName(note_->text());
    note_->setVisible(failed);
    // Read separately from the failure, so the note can stand above a packet if the model still
    // has one when a load fails.
    const PacketDocument* document = model_->document();
    if (classic_)
        classic_->setVisible(!document);
    if (!document) {
        if (packetView_)
            packetView_->hide();
        return;
    }
    if (packetView_) {
        showPacket(*document);
        packetView_->show();
        return;
    }
    packetView_ = makePacketView(*document);
    layout_->addWidget(packetView_, 1);
}

QWidget* PacketReaderHost::makePacketView(const PacketDocument& document)
{
    // The reader is read-mostly: it edits pull requests and nothing else of the packet.
    reader_ = new PacketReaderView(document, onEditDesign_, [this] { return load(); }, pullRequestEdit(), clock_, this);
    return reader_;
}

// reader_ stays null when makePacketView is overridden without calling this version, and nothing
// is updated here.
void PacketReaderHost::showPacket(const PacketDocument& document)
{
    if (reader_)
        reader_->setDocument(document);
}

PacketPullRequestsSection::Edit PacketReaderHost::pullRequestEdit()
{
    // The function returned shares ownership of the fetcher but holds the host by plain pointer,
    // so it must not be called after the host is gone.
    auto editing = std::dynamic_pointer_cast<PacketPullRequestEditing>(fetcher_);
    if (!editing)
        return {};
    return [this, editing](PacketPullRequestAction action, QString url) {
        return model_->editPullRequest(editing, assetID_, action, std::move(url));
    };
}

void PacketReaderHost::followEditing(QObject* context, std::function<void(std::optional<PacketEditingActions>)> apply)
{
    apply(editingActions());
    connect(model_, &PacketReaderModel::taskOverridesChanged, context, [this, apply] { apply(editingActions()); });
}

std::optional<PacketEditingActions> PacketReaderHost::editingActions()
{
    auto editing = std::dynamic_pointer_cast<PacketFileEditing>(fetcher_);
    if (!editing)
        return std::nullopt;
    // taskOverrides is the model's state at this moment, while the two functions ask the model
    // when called; followEditing therefore builds the actions anew at each change.
    return PacketEditingActions{
        .taskOverrides = model_->taskOverrides(),
        .saveFile = [this, editing](QString path, QString content, QString baseHash) {
            return model_->saveFile(editing, fetcher_, assetID_, std::move(path), std::move(content), std::move(baseHash));
        },
        .setTask = [this, editing](QString taskID, bool done) {
            return model_->setTask(editing, assetID_, std::move(taskID), done);
        },
    };
}

} // namespace keldra
