/*
 * Builds the on-screen form of one packet: a header, a row of tabs and the chosen tab's body, in a
 * scrolling column under a refresh bar. rebuild redraws from document_ after a new document, an
 * appearance change or a turn of the instructions' fold, while select replaces just the body and
 * fades it in. Both go through showBody, which draws the tab that currentTab gives. The tab bar is
 * kept while its tabs are equal, and one pull request section moves from body to body. Refreshing
 * calls the owner's function; a new document comes in through setDocument.
 */
#include "packets/views/PacketReaderView.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "packets/PacketAgentCommands.h"
#include "packets/views/PacketBuildRows.h"
#include "packets/views/PacketCommandRow.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Appearance.h"
#include "ui/DisclosureButton.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/MacPillTabBar.h"
#include "ui/MarkdownText.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <limits>

namespace keldra {

namespace {

const QString openSpecFormat = QStringLiteral("openspec/1");

} // namespace

QString packetTabSymbol(const PacketTab& tab)
{
    // The hand-off case has to leave first: std::get below throws when the variant holds no
    // PacketPart.
    if (std::holds_alternative<PacketTab::Handoff>(tab.value))
        return QStringLiteral("arrow.up.forward.app");
    switch (std::get<PacketPart>(tab.value)) {
    case PacketPart::proposal: return QStringLiteral("lightbulb");
    case PacketPart::design: return QStringLiteral("compass.drawing");
    case PacketPart::requirements: return QStringLiteral("checklist");
    case PacketPart::tasks: return QStringLiteral("list.bullet");
    }
    return {};
}

QString packetTabTitle(const PacketTab& tab)
{
    if (std::holds_alternative<PacketTab::Handoff>(tab.value))
        return PacketReaderView::tr("Hand-off");
    // The title is the part's raw name with a capital first letter and is not translated, unlike
    // the hand-off's. The name must not be empty, since its first character is written to.
    QString raw = packet_part::toRaw(std::get<PacketPart>(tab.value));
    raw[0] = raw[0].toUpper();
    return raw;
}

namespace {

// The cast is unchecked, so bar must be one that rebuild made, with PacketTab as its value type,
// and must not be null.
MacPillTabBar<PacketTab>& pillsOf(MacPillTabBarBase* bar)
{
    return *static_cast<MacPillTabBar<PacketTab>*>(bar);
}

QLabel* handoffHeading(const QString& text, QWidget* parent)
{
    return packet_views::label(QStringLiteral("packet-handoff-heading"), text, Fonts::named(QStringLiteral("Charter-Bold"), 18),
                               Palette::strongText, parent, true);
}


} // namespace

// The total alone picks the singular: a total of 1 with 0 done gives "0 of 1 task", and 5 with 2
// done gives "2 of 5 tasks".
QString taskProgressText(qint64 total, qint64 done)
{
    if (total == 1)
        return PacketReaderView::tr("%1 of 1 task").arg(done);
    return PacketReaderView::tr("%1 of %2 tasks").arg(done).arg(total);
}

PacketReaderView::PacketReaderView(PacketDocument document, std::function<void()> onEditDesign, Refresh refresh,
                                   EditPullRequest editPullRequest, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
    , onEditDesign_(std::move(onEditDesign))
    , refresh_(std::move(refresh))
    , editPullRequest_(std::move(editPullRequest))
    , clock_(clock)
{
    setObjectName(QStringLiteral("packet-reader"));
    auto* layout = packet_views::stack(this, 0);
    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("packet-refreshing"));
    busyBar_->setAccessibleName(tr("Refreshing"));
    // Equal ends make Qt draw a moving busy indicator, since a refresh reports no progress of its
    // own.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedHeight(3);
    busyBar_->hide();
    layout->addWidget(busyBar_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(16);
    header_ = new QVBoxLayout;
    header_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(header_);
    // The tabs keep their titles in a narrow pane and scroll sideways instead, with no scroll bar.
    tabScroll_ = new QScrollArea(inner);
    tabScroll_->setObjectName(QStringLiteral("packet-tab-scroll"));
    tabScroll_->setFrameShape(QFrame::NoFrame);
    tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    tabScroll_->viewport()->setAutoFillBackground(false);
    content->addWidget(tabScroll_);
    tabScroll_->viewport()->installEventFilter(this);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(body_);
    content->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);

    refreshAction_ = new QAction(tr("Refresh"), this);
    refreshAction_->setShortcut(QKeySequence::Refresh);
    // The shortcut works while the focus is in this view or a child of it, so two readers in one
    // window do not compete for the key.
    refreshAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshAction_, &QAction::triggered, this, &PacketReaderView::refresh);
    addAction(refreshAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Symbols are drawn in the palette's colours of the moment: a new appearance draws them again.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { rebuild(); });
    // Last, because rebuild fills header_, tabScroll_ and body_, which must exist by then.
    rebuild();
}

void PacketReaderView::setDocument(PacketDocument document)
{
    // An equal document, such as a refresh that brought nothing new, leaves every widget as it is.
    if (document == document_)
        return;
    document_ = std::move(document);
    rebuild();
}

// selected_ holds the tab asked for, which need not be the one shown; code that draws goes through
// here rather than reading selected_.
PacketTab PacketReaderView::currentTab() const
{
    return packet_document::shownTab(document_, selected_);
}

void PacketReaderView::select(const PacketTab& tab)
{
    const PacketTab shown = currentTab();
    // The choice is stored even when the shown tab stays the same. What is compared is the tab
    // shown before and after, so choosing the current tab starts no fade.
    selected_ = tab;
    if (currentTab() == shown)
        return;
    // Only what the tab changes is drawn anew: the raise moves to it as its body fades in, from the
    // click, ease-in-out over 0.2 s. A document shown meanwhile takes the fade where it stands.
    pillsOf(tabBar_).setSelection(currentTab(), motion::standard);
    revealSelectedTab();
    showBody();
    motion::animate(this, "tab", motion::standard, Easing::easeInOut(), [this](qreal progress) {
        // Kept in a member as well as applied, so showBody can give a body built halfway through
        // the same opacity. shownBody_ is looked up at each step because the body the fade began
        // with may have been replaced.
        bodyOpacity_ = progress;
        if (shownBody_)
            fade::set(shownBody_, progress);
    });
}

void PacketReaderView::setShowsCommands(bool shows)
{
    if (shows == showsCommands_)
        return;
    // The flag lives in the view, not in the fold, because rebuild throws the fold away and a new
    // one is drawn from it.
    showsCommands_ = shows;
    rebuild();
}

void PacketReaderView::refresh()
{
    // One refresh at a time: calls made while one runs are ignored, not queued, and so are calls
    // on a view given no refresh function.
    if (refreshing_ || !refresh_)
        return;
    refreshing_ = true;
    busyBar_->show();
    detach(
        this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(refresh_()); }, QStringLiteral("PacketReaderView"),
        [this] { endRefresh(); });
}

void PacketReaderView::endRefresh()
{
    refreshing_ = false;
    busyBar_->hide();
}

void PacketReaderView::rebuild()
{
    packet_views::clear(*header_);
    // Shown at once, not when the event loop next runs, so a document shows whole as it is set.
    QWidget* header = makeHeader();
    header_->addWidget(header);
    header->show();
    const std::vector<PacketTab> tabs = packet_document::tabs(document_);
    // An equal list of tabs keeps the bar and its sideways scroll position; a new bar is made on
    // the first call or when the document's tabs differ.
    if (!tabBar_ || tabs != tabs_) {
        tabs_ = tabs;
        tabBar_ = new MacPillTabBar<PacketTab>(tabs, currentTab(), packetTabTitle, packetTabSymbol,
                                               [this](const PacketTab& tab) { select(tab); });
        tabBar_->setObjectName(QStringLiteral("packet-tabs"));
        tabBar_->setMetrics({.titleSize = 14, .verticalPadding = 8});
        // Always the titled row: the scroll view gives it the width it lacks.
        tabBar_->setFixedSize(tabBar_->sizeHint());
        tabScroll_->setFixedHeight(tabBar_->height());
        // The scroll area owns the bar from here on and deletes the one it held before.
        tabScroll_->setWidget(tabBar_);
    }
    // A kept bar needs this too, because a new document can change which tab currentTab settles
    // on. No duration is given, unlike in select.
    pillsOf(tabBar_).setSelection(currentTab());
    revealSelectedTab();
    showBody();
}

void PacketReaderView::revealSelectedTab()
{
    // The row has no scroll bar: in a narrow pane the chosen tab is brought into view. Asked after
    // the pending layout, when the pills have their places and the row its width.
    QMetaObject::invokeMethod(this, [this] {
        if (const std::optional<std::size_t> index = tabBar_ ? tabBar_->selectedIndex() : std::nullopt)
            tabScroll_->ensureWidgetVisible(tabBar_->pillButton(*index), 0, 0);
    }, Qt::QueuedConnection);
}

bool PacketReaderView::eventFilter(QObject* watched, QEvent* event)
{
    // A pane made narrower, or shown for the first time, would leave the chosen tab out of sight.
    if (watched == tabScroll_->viewport() && event->type() == QEvent::Resize)
        revealSelectedTab();
    return QWidget::eventFilter(watched, event);
}

void PacketReaderView::showBody()
{
    // The pull-request section keeps its form and message across documents, and the focus in them.
    QPointer<QWidget> focused = pullRequests_ ? setWidgetAside(*pullRequests_, *this) : nullptr;
    packet_views::clear(*body_);
    QWidget* body = makeBody();
    body_->addWidget(body);
    body->show();
    shownBody_ = body;
    // A body built while a tab fade runs takes the fade's present opacity: with bodyOpacity_ at
    // 0.4 it appears at 0.4 instead of flashing at full strength. With no fade running it is
    // opaque.
    fade::set(body, motion::running(this, "tab") ? bodyOpacity_ : 1);
    // Comes last so that the section, if this tab has one, is back in a body that is shown.
    // focused reads null if its widget has been destroyed meanwhile.
    restoreFocus(focused);
}

QWidget* PacketReaderView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = packet_views::stack(header, 8);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    const QString word = packet_state::label(document_.packet.state, 0, 0);
    auto* pill = new RoundedFill(std::numeric_limits<qreal>::max(), &Palette::mutedSurface, header);
    pill->setObjectName(QStringLiteral("packet-state-pill"));
    auto* pillPadding = new QHBoxLayout(pill);
    pillPadding->setContentsMargins(10, 4, 10, 4);
    pillPadding->addWidget(packet_views::label(QStringLiteral("packet-state"), word, Fonts::system(12, QFont::DemiBold),
                                               Palette::accent, pill));
    title->addWidget(pill);
    auto* name = new MiddleElidedLabel(document_.packet.name, header);
    name->setObjectName(QStringLiteral("packet-name"));
    name->setFont(packet_views::monospaced(13));
    PaletteWidgets::followTextColour(*name, Palette::secondaryText);
    // Ignored drops the name's own width from the layout, so a long name is shortened to the room
    // left and does not widen the pane.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->addWidget(name, 1);
    if (onEditDesign_ && document_.packet.state != PacketState::archived) {
        QPushButton* edit = PaletteWidgets::textButton(QStringLiteral("packet-edit-design"), tr("Edit design"),
                                                     Fonts::system(13, QFont::Medium), Palette::accent, header);
        connect(edit, &QPushButton::clicked, this, [this] { onEditDesign_(); });
        title->addWidget(edit);
    }
    column->addLayout(title);
    if (const std::optional<PacketProgress> counts = packet_document::taskCounts(document_)) {
        column->addWidget(packet_views::label(QStringLiteral("packet-progress-text"), taskProgressText(counts->total, counts->done),
                                              Fonts::system(13), Palette::secondaryText, header));
        auto* bar = new QProgressBar(header);
        bar->setObjectName(QStringLiteral("packet-progress"));
        bar->setAccessibleName(taskProgressText(counts->total, counts->done));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        // The upper end is at least 1 because a range of 0 to 0 would turn the bar into a busy
        // indicator; 0 of 0 tasks gives an empty bar from 0 to 1.
        bar->setRange(0, int(std::max<qint64>(counts->total, 1)));
        // QProgressBar ignores a value outside its range, so the count is clamped: with a total of
        // 5, a count of 7 fills the bar at 5.
        bar->setValue(int(std::clamp<qint64>(counts->done, 0, std::max<qint64>(counts->total, 1))));
        column->addWidget(bar);
    }
    return header;
}

QWidget* PacketReaderView::makeBody()
{
    const PacketTab tab = currentTab();
    if (const auto* part = std::get_if<PacketPart>(&tab.value))
        return makePartBody(*part);
    return makeHandoffBody();
}

QWidget* PacketReaderView::makePartBody(PacketPart part)
{
    const std::optional<QString> text = packet_document::content(document_, part);
    // Missing and empty text are treated alike: both give the placeholder, whose sentence depends
    // on who writes the part.
    if (text && !text->isEmpty()) {
        auto* markdown = new MarkdownText({.content = *text, .useSerif = true, .lineSpacing = 6, .componentSpacing = 14,
                                           .documentHeadings = true});
        markdown->setObjectName(QStringLiteral("packet-part-text"));
        return markdown;
    }
    const QString placeholder = packet_part::isWrittenByAgent(part) ? tr("The coding agent hasn't written this yet.")
                                                                    : tr("Keldra is still writing this.");
    return packet_views::label(QStringLiteral("packet-part-placeholder"), placeholder,
                               Fonts::named(QStringLiteral("Charter-Roman"), 16), Palette::faintInk, nullptr, true);
}

QWidget* PacketReaderView::makeHandoffBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("packet-handoff"));
    const std::optional<PacketHandoff> handoff = packet_document::handoff(document_);
    // Without a hand-off the body is an empty widget rather than null, since showBody adds and
    // shows whatever it gets.
    if (!handoff)
        return body;
    if (const auto* build = std::get_if<PacketHandoff::Build>(&handoff->value)) {
        auto* column = packet_views::stack(body, 12);
        column->addWidget(handoffHeading(build->heading, body));
        column->addWidget(makeBuildBlock(body));
        return body;
    }
    // std::get throws on any other kind, so a further kind of hand-off needs its own branch above.
    const auto& built = std::get<PacketHandoff::Built>(handoff->value);
    auto* column = packet_views::stack(body, 8);
    column->addWidget(handoffHeading(built.heading, body));
    for (const QString& line : built.summary)
        column->addWidget(packet_views::label(QStringLiteral("packet-built-line"), line, Fonts::system(14),
                                              Palette::secondaryText, body, true));
    column->addSpacing(8);
    column->addWidget(takePullRequests(body));
    const auto& sessions = document_.packet.sessions;
    if (sessions && !sessions->empty())
        column->addWidget(new PacketBuildRows(*sessions, clock_, body));
    return body;
}

QWidget* PacketReaderView::makeBuildBlock(QWidget* parent)
{
    const std::vector<PacketBuildSession> sessions = document_.packet.sessions.value_or(std::vector<PacketBuildSession>{});
    const bool hasPullRequests = document_.packet.pullRequests && !document_.packet.pullRequests->empty();
    // With neither sessions nor pull requests the instructions stand in the open, with no fold and
    // no pull request section.
    if (sessions.empty() && !hasPullRequests)
        return makeStartInstructions(parent);
    auto* block = new QWidget(parent);
    auto* column = packet_views::stack(block, 12);
    column->addWidget(takePullRequests(block));
    if (!sessions.empty())
        column->addWidget(new PacketBuildRows(sessions, clock_, block));
    // Opening or closing the fold goes through setShowsCommands, which rebuilds the view; the
    // instructions below are therefore made only when it is open, not hidden and shown.
    auto* fold = new DisclosureButton(QStringLiteral("packet-start-fold"), tr("How to start a build"),
                                      {Fonts::system(14, QFont::DemiBold), Palette::accent, Palette::accent, 12},
                                      showsCommands_, [this](bool open) { setShowsCommands(open); }, block);
    column->addWidget(fold, 0, Qt::AlignLeft);
    if (showsCommands_) {
        QWidget* instructions = makeStartInstructions(block);
        instructions->setContentsMargins(0, 8, 0, 0);
        column->addWidget(instructions);
    }
    return block;
}

QWidget* PacketReaderView::makeStartInstructions(QWidget* parent)
{
    auto* instructions = new QWidget(parent);
    instructions->setObjectName(QStringLiteral("packet-start-instructions"));
    auto* column = packet_views::stack(instructions, 12);
    const QString intro = document_.packet.format == openSpecFormat
        ? tr("Imported from the repository's OpenSpec change. The agent builds it from these tasks and ticks them off "
             "here; the repository's copy is left as it is.")
        : tr("Run this in a coding session that has the repository open, such as Claude Code remote. The agent writes "
             "the requirements and tasks against the code, sends them back here, then builds.");
    column->addWidget(packet_views::label(QStringLiteral("packet-start-intro"), intro, Fonts::system(14),
                                          Palette::secondaryText, instructions, true));
    const QString& name = document_.packet.name;
    // The packet's name takes the place of {ref}: a packet named add-login gives /keldra:apply
    // add-login here and $keldra-apply add-login in the next row.
    column->addWidget(new PacketCommandRow(PacketAgent::claude, QStringLiteral("/keldra:apply {ref}").replace(QStringLiteral("{ref}"), name),
                                           instructions));
    column->addWidget(new PacketCommandRow(PacketAgent::codex, QStringLiteral("$keldra-apply {ref}").replace(QStringLiteral("{ref}"), name),
                                           instructions));
    return instructions;
}

// Hands the one section to the body being built, making it on first use; the caller must add it to
// its own layout. The edit function is passed only at that first use, and later calls replace just
// the list.
PacketPullRequestsSection* PacketReaderView::takePullRequests(QWidget* parent)
{
    std::vector<PacketPullRequest> list = document_.packet.pullRequests.value_or(std::vector<PacketPullRequest>{});
    if (!pullRequests_)
        pullRequests_ = new PacketPullRequestsSection(list, editPullRequest_, nullptr, clock_, parent);
    else
        pullRequests_->setPullRequests(std::move(list));
    pullRequests_->setParent(parent);
    // Changing a widget's parent hides it in Qt, so a section that was moved has to be shown
    // again.
    pullRequests_->show();
    return pullRequests_;
}

} // namespace keldra
