/*
 * Lays out a packet's hand-off in a scrolling column: how to start, the pull requests and
 * sessions, or what was built, as packet_document::handoff decides. New inputs, the fold and a
 * change of appearance all go through rebuild, which sets the kept parts aside, lets fill place
 * those it needs, discards a leftover start or sessions view, and gives the focus back. The order
 * matters, since fill clears the column and discardUnplaced knows a leftover by its parent.
 * Showing the view, or giving it another packet while visible, may also start a pull-request
 * search, whose result comes back through setInputs.
 */
#include "packets/views/PacketHandoffView.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "packets/PacketPresentation.h"
#include "packets/PacketPullRequestSearch.h"
#include "packets/editing/PacketViewParts.h"
#include "packets/views/PacketBuildSessionsView.h"
#include "packets/views/PacketHandoffStart.h"
#include "ui/Appearance.h"
#include "ui/DisclosureButton.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

namespace keldra {

// The clock is held by reference and handed on to the pull-request section and the sessions view,
// so it must outlive this view.
PacketHandoffView::PacketHandoffView(PacketDocument document, std::optional<QString> checkoutFolder,
                                     std::optional<PacketRootInfo> root, PacketPullRequestsSection::Edit edit,
                                     Search search, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
    , checkoutFolder_(std::move(checkoutFolder))
    , root_(std::move(root))
    , edit_(std::move(edit))
    , search_(std::move(search))
    , clock_(clock)
{
    setObjectName(QStringLiteral("packet-handoff"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(24, 16, 24, 16);
    auto* content = new QWidget(inner);
    // In a wide window the content stops growing at 720 and the stretch added after it takes the
    // rest.
    content->setMaximumWidth(720);
    // column_ has no initial value, so it is set here, before rebuild is connected to a signal or
    // called.
    column_ = packet_views::stack(content, 16);
    row->addWidget(content, 1, Qt::AlignTop);
    row->addStretch(0);
    scroll->setWidget(inner);
    packet_views::stack(this, 0)->addWidget(scroll);
    // Symbols are drawn in the appearance's colours.
    connect(&Appearance::shared(), &Appearance::changed, this, &PacketHandoffView::rebuild);
    rebuild();
}

void PacketHandoffView::setInputs(PacketDocument document, std::optional<QString> checkoutFolder,
                                  std::optional<PacketRootInfo> root)
{
    // Equal inputs change nothing, so the widgets are not rebuilt for a document that was merely
    // read again.
    if (document == document_ && checkoutFolder == checkoutFolder_ && root == root_)
        return;
    // Compared before document_ is overwritten below.
    const bool otherPacket = document.packet.id != document_.packet.id;
    document_ = std::move(document);
    checkoutFolder_ = std::move(checkoutFolder);
    root_ = std::move(root);
    rebuild();
    // A hidden view waits for showEvent. A newer version of the same packet starts no search, so a
    // search that updates the packet does not set off the next one from here.
    if (otherPacket && isVisible())
        refreshPullRequests();
}

// Also called by the disclosure button in the folded group. Closing the fold leaves the start
// without a place, so the rebuild discards it together with its copied mark.
void PacketHandoffView::setShowsStart(bool shows)
{
    if (shows == showsStart_)
        return;
    showsStart_ = shows;
    rebuild();
}

void PacketHandoffView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and do not count as opening the view.
    if (!event->spontaneous())
        refreshPullRequests();
}

// The detached task carries its own copy of the search and nothing of this view, and the result it
// awaits is not used here.
void PacketHandoffView::refreshPullRequests()
{
    const std::vector<PacketPullRequest> linked = document_.packet.pullRequests.value_or(std::vector<PacketPullRequest>{});
    // Asked each time, because the answer depends on the packet, the requests already linked and
    // the current time.
    if (!search_ || !packet_pull_request_search::shouldRefreshAutomatically(document_.packet.id, linked, clock_.now()))
        return;
    // The host reads the packet again after the search; what it found reaches this view from there.
    detach([search = search_]() -> QCoro::Task<void> { co_await search(PacketPullRequestSearch::refresh); },
           QStringLiteral("pull-request refresh"));
}

void PacketHandoffView::rebuild()
{
    // The kept parts keep their forms, copied marks and the focus in them across rebuilds.
    QPointer<QWidget> focused;
    // Each existing part is moved out of the column onto this view, and the widget in it that had
    // the focus, if any, is returned. One widget at most has the focus, so a found one is not
    // overwritten by the next part.
    for (QWidget* kept : {static_cast<QWidget*>(pullRequests_), static_cast<QWidget*>(sessions_),
                          static_cast<QWidget*>(start_)})
        if (kept)
            if (QWidget* had = setWidgetAside(*kept, *this))
                focused = had;
    // Clears the column first, so it may run only once the kept parts are out of it.
    fill();
    // Before fill has run, each kept part still hangs on this view and would count as a leftover.
    discardUnplaced();
    // Shown at once, not when the event loop next runs, so a packet shows whole as it is set.
    for (int i = 0; i < column_->count(); ++i)
        if (QWidget* widget = column_->itemAt(i)->widget())
            widget->show();
    // Comes last, when the parts are placed and shown. The pointer is null if nothing had the
    // focus or that widget has been deleted meanwhile.
    restoreFocus(focused);
}

void PacketHandoffView::fill()
{
    packet_views::clear(*column_);
    QWidget* parent = column_->parentWidget();
    const std::optional<PacketHandoff> handoff = packet_document::handoff(document_);
    // The column stays empty; rebuild then discards the start and the sessions view, but keeps the
    // pull-request section.
    if (!handoff)
        return;
    const std::vector<PacketBuildSession> sessions = document_.packet.sessions.value_or(std::vector<PacketBuildSession>{});
    if (const auto* built = std::get_if<PacketHandoff::Built>(&handoff->value)) {
        column_->addWidget(makeBuiltSummary(built->heading, built->summary, parent));
        column_->addWidget(takePullRequests(parent));
        if (!sessions.empty())
            column_->addWidget(takeSessions(sessions, std::nullopt, parent));
        return;
    }
    // The built case has returned above, so this expects a build; std::get throws if the variant
    // holds anything else.
    const auto& build = std::get<PacketHandoff::Build>(handoff->value);
    // One session or one linked pull request counts as started, confirmed or not. With no sessions
    // and one request, the requests come first and the start is folded below them.
    const bool started = !sessions.empty() || !document_.packet.pullRequests.value_or(std::vector<PacketPullRequest>{}).empty();
    if (!started) {
        column_->addWidget(takeStart(false, parent));
        column_->addWidget(takePullRequests(parent));
        return;
    }
    column_->addWidget(takePullRequests(parent));
    if (!sessions.empty())
        column_->addWidget(takeSessions(sessions, build.progress, parent));
    column_->addWidget(makeFoldedStart(parent));
}

// A reused section gets only the new list. Its edit function, search bar and clock date from when
// it was made, which holds because this view does not change them after construction.
QWidget* PacketHandoffView::takePullRequests(QWidget* parent)
{
    std::vector<PacketPullRequest> list = document_.packet.pullRequests.value_or(std::vector<PacketPullRequest>{});
    if (pullRequests_)
        pullRequests_->setPullRequests(std::move(list));
    else
        pullRequests_ = new PacketPullRequestsSection(list, edit_, search_ ? new PacketPullRequestSearchBar(search_) : nullptr,
                                                      clock_, parent);
    // Qt hides a widget when its parent changes, so show has to follow setParent.
    pullRequests_->setParent(parent);
    pullRequests_->show();
    return pullRequests_;
}

// fill calls this only with a non-empty list; when the sessions are gone the view is left unplaced
// and discarded.
QWidget* PacketHandoffView::takeSessions(const std::vector<PacketBuildSession>& sessions,
                                         std::optional<PacketProgress> progress, QWidget* parent)
{
    if (sessions_)
        sessions_->setInputs(sessions, progress);
    else
        sessions_ = new PacketBuildSessionsView(sessions, progress, clock_, parent);
    sessions_->setParent(parent);
    sessions_->show();
    return sessions_;
}

// The parent is the column's content widget for the unfolded form and the folded group for the
// other.
QWidget* PacketHandoffView::takeStart(bool folded, QWidget* parent)
{
    // The unfolded start and the one in the folded group are different forms.
    if (start_ && start_->folded() != folded) {
        discardWidget(start_);
        // A QPointer turns null only once its object is destroyed, so it is reset by hand; the
        // test below must not find the old start.
        start_ = nullptr;
    }
    if (start_)
        start_->setInputs(document_, checkoutFolder_, root_);
    else
        start_ = new PacketHandoffStart(document_, checkoutFolder_, root_, folded, parent);
    start_->setParent(parent);
    start_->show();
    return start_;
}

// A kept part the new form has no place for goes; it would start afresh if it came back.
void PacketHandoffView::discardUnplaced()
{
    // The parent tells: a part set aside hangs directly on this view, and the take methods give a
    // placed one another parent. The pull-request section is not checked, so its half-typed form
    // survives a document without a hand-off.
    if (sessions_ && sessions_->parentWidget() == this) {
        discardWidget(sessions_);
        sessions_ = nullptr;
    }
    if (start_ && start_->parentWidget() == this) {
        discardWidget(start_);
        start_ = nullptr;
    }
}

// The group and its button are new on each rebuild; what lasts is showsStart_, and the start
// itself while the fold is open.
QWidget* PacketHandoffView::makeFoldedStart(QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* layout = packet_views::stack(group, 8);
    auto* fold = new DisclosureButton(QStringLiteral("packet-start-disclosure"), tr("How to start a build"),
                                      {Fonts::system(12, QFont::DemiBold), Palette::ink, Palette::mutedInk, 11},
                                      showsStart_, [this](bool open) { setShowsStart(open); }, group);
    layout->addWidget(fold, 0, Qt::AlignLeft);
    // With the fold shut no start is made, and one left from before is discarded after fill.
    if (showsStart_)
        layout->addWidget(takeStart(true, group));
    return group;
}

QWidget* PacketHandoffView::makeBuiltSummary(const QString& heading, const std::vector<QString>& summary, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("packet-built"));
    auto* layout = packet_views::stack(block, 4);
    layout->addWidget(packet_views::label(QStringLiteral("packet-handoff-heading"), heading,
                                          Fonts::named(QStringLiteral("Charter-Bold"), 16), Palette::ink, block,
                                          true));
    for (const QString& line : summary)
        layout->addWidget(packet_views::label(QStringLiteral("packet-built-line"), line, Fonts::system(13),
                                              Palette::mutedInk, block, true));
    // In any other state the summary ends here, without the read-only note.
    if (document_.packet.state != PacketState::archived)
        return block;
    auto* archived = new QWidget(block);
    archived->setObjectName(QStringLiteral("packet-archived"));
    auto* row = new QHBoxLayout(archived);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    auto* symbol = new QLabel(archived);
    // The pixmap's colour and pixel ratio are fixed as it is drawn, so it takes a rebuild to
    // change them.
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("archivebox"), 11, Palette::mutedInk(), devicePixelRatioF()));
    row->addWidget(symbol);
    row->addWidget(packet_views::label(QStringLiteral("packet-archived-text"),
                                       tr("Archived: a read-only record of what was built."), Fonts::system(11),
                                       Palette::mutedInk, archived, true),
                   1);
    layout->addWidget(archived);
    return block;
}

} // namespace keldra
