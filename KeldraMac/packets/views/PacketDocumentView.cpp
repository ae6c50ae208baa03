/*
 * Draws a packet from the state held in its members: document, editing actions, place and chosen
 * tab. The setters and select() change that state and call rebuild(), which makes the status row
 * anew, updates the tabs and asks makeContent() for the chosen tab's widget. Sections, tasks and
 * hand-off views are reused across rebuilds while they stay shown, so what is being edited in them
 * survives. Push status and the refresh button's tooltip follow auto-push signals on their own,
 * without a rebuild.
 */
#include "packets/views/PacketDocumentView.h"

#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "packets/PacketAutoPush.h"
#include "packets/editing/PacketSectionsView.h"
#include "packets/editing/PacketViewParts.h"
#include "packets/views/PacketReaderView.h"
#include "packets/views/PacketTasksView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MacPillTabBar.h"
#include "ui/MacRefreshButton.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>

namespace keldra {

namespace {


QWidget* stateBadge(PacketState state, QWidget* parent)
{
    const PaletteWidgets::Role colour = state == PacketState::archived ? Palette::mutedInk : Palette::accent;
    QLabel* badge = packet_views::label(QStringLiteral("packet-state"), packet_state::label(state, 0, 0),
                                        Fonts::system(11, QFont::DemiBold), colour, parent);
    return packet_views::capsule(badge, colour, 3, parent);
}

QWidget* issueRow(const PacketIssue& issue, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const bool error = issue.level == QStringLiteral("error");
    auto* symbol = new QLabel(row);
    symbol->setPixmap(Symbols::pixmap(error ? QStringLiteral("xmark.octagon") : QStringLiteral("exclamationmark.circle"),
                                      12, error ? Palette::red() : Palette::accent(), row->devicePixelRatioF()));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    const QString text = issue.line ? PacketDocumentView::tr("Line %1: %2").arg(*issue.line).arg(issue.message)
                                    : issue.message;
    layout->addWidget(packet_views::label(QStringLiteral("packet-issue"), text, Fonts::system(12), Palette::ink,
                                          row, true),
                      1);
    return row;
}

} // namespace

PacketDocumentView::PacketDocumentView(PacketDocument document, Actions actions, PacketAutoPush& autoPush,
                                       const Clock& clock, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), actions_(std::move(actions)), autoPush_(autoPush), clock_(clock)
{
    setObjectName(QStringLiteral("packet-document"));
    auto* layout = packet_views::stack(this, 0);
    auto* header = new QWidget(this);
    auto* headerColumn = packet_views::stack(header, 12);
    headerColumn->setContentsMargins(24, 12, 24, 8);
    // The status row, tab row and content each have their own layout, so rebuild() can empty one
    // without touching the others. All three must exist before the first rebuild() at the end of
    // this constructor.
    statusSlot_ = packet_views::stack(nullptr, 0);
    headerColumn->addLayout(statusSlot_);
    tabRow_ = new QHBoxLayout;
    tabRow_->setContentsMargins(0, 0, 0, 0);
    headerColumn->addLayout(tabRow_);
    layout->addWidget(header);
    auto* divider = new RoundedFill(0, &Palette::cardBorder, this);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    content_ = packet_views::stack(nullptr, 0);
    layout->addLayout(content_, 1);
    // Colours written into styles and symbols are drawn again with a new appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, &PacketDocumentView::rebuild);
    rebuild();
}

// An equal document returns early, so reading the packet again without a change leaves the widgets
// as they are.
void PacketDocumentView::setDocument(PacketDocument document)
{
    if (document == document_)
        return;
    document_ = std::move(document);
    rebuild();
}

// Rebuilds on each call, with no comparison, as the new actions have to reach the sections or
// tasks view through makeContent().
void PacketDocumentView::setEditing(std::optional<PacketEditingActions> editing)
{
    editing_ = std::move(editing);
    rebuild();
}

void PacketDocumentView::setPlace(std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root)
{
    if (checkoutFolder == checkoutFolder_ && root == root_)
        return;
    checkoutFolder_ = std::move(checkoutFolder);
    root_ = std::move(root);
    rebuild();
}

// selected_ holds the last choice as it was made, or none; which tab shows is worked out against
// the current document each time. Use this, not selected(), to know what is on screen.
PacketTab PacketDocumentView::currentTab() const
{
    return packet_document::shownTab(document_, selected_);
}

void PacketDocumentView::select(const PacketTab& tab)
{
    selected_ = tab;
    rebuild();
}

// Tabs that are not a part, such as the hand-off, have no issues and keep the plain title. Issues
// of other levels add no sign. The second character of the suffix asks for the text form of the
// warning sign instead of the emoji.
QString PacketDocumentView::tabTitle(const PacketDocument& document, const PacketTab& tab)
{
    const QString title = packetTabTitle(tab);
    const auto* part = std::get_if<PacketPart>(&tab.value);
    if (!part)
        return title;
    const std::vector<PacketIssue> issues = packet_document::issues(document, *part);
    const bool hasError = std::any_of(issues.begin(), issues.end(),
                                      [](const PacketIssue& issue) { return issue.level == QStringLiteral("error"); });
    return hasError ? title + QStringLiteral(" \u26A0\uFE0E") : title;
}

PacketSectionsView* PacketDocumentView::sections() const
{
    return sections_;
}

void PacketDocumentView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::pageBackground());
}

void PacketDocumentView::rebuild()
{
    packet_views::clear(*statusSlot_);
    QWidget* status = makeStatusRow();
    statusSlot_->addWidget(status);
    status->show();
    showTabs();
    // The file being edited and the hand-off's state outlive a rebuild while they stay shown, and
    // so does the focus in them.
    QPointer<QWidget> focused;
    // The reusable views leave content_ before it is cleared, or they would be cleared with it. At
    // this point it isn't known which of them the new content will use.
    for (QWidget* kept : {static_cast<QWidget*>(sections_.data()), static_cast<QWidget*>(handoff_.data()),
                          static_cast<QWidget*>(tasks_.data())})
        if (kept) {
            content_->removeWidget(kept);
            if (QWidget* inside = setWidgetAside(*kept, *this))
                focused = inside;
        }
    packet_views::clear(*content_);
    QWidget* content = makeContent();
    content_->addWidget(content, 1);
    content->show();
    // What the new content did not take up is deleted, and its QPointer turns null, so the next
    // use makes a fresh view. A view may be the content itself or sit in the container that
    // makePartContent() adds for issues. isAncestorOf() is false for a widget and itself, hence
    // both checks.
    if (sections_ && !content->isAncestorOf(sections_) && content != sections_)
        delete sections_;
    // One check is enough here, as makeContent() returns the hand-off without a container.
    if (handoff_ && content != handoff_)
        delete handoff_;
    if (tasks_ && !content->isAncestorOf(tasks_) && content != tasks_)
        delete tasks_;
    // Comes last, once the content is in place and unused views are gone. focused is a QPointer,
    // so it is null if its widget was deleted with one of them.
    restoreFocus(focused);
}

QWidget* PacketDocumentView::makeStatusRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(stateBadge(document_.packet.state, row), 0, Qt::AlignVCenter);
    // The packet's own count wins if its total is above zero; otherwise the tasks file's text is
    // counted. A packet with total 0 and a file of 5 tasks, 2 of them done, shows "2 of 5 tasks".
    // With no tasks in either, both text and bar are left out.
    std::optional<PacketProgress> counts = document_.packet.progress;
    if (!counts || counts->total <= 0)
        if (const std::optional<QString> tasks = packet_document::content(document_, PacketPart::tasks)) {
            const auto [total, done] = countMarkdownTasks(*tasks);
            counts = total > 0 ? std::optional(PacketProgress{total, done}) : std::nullopt;
        }
    if (counts && counts->total > 0) {
        const QString text = tr("%1 of %2 tasks").arg(counts->done).arg(counts->total);
        layout->addWidget(packet_views::label(QStringLiteral("packet-progress-text"), text,
                                              Fonts::system(12, QFont::Medium), Palette::ink, row));
        auto* bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("packet-progress"));
        bar->setAccessibleName(text);
        bar->setTextVisible(false);
        bar->setFixedSize(80, 6);
        bar->setRange(0, int(counts->total));
        // The bar's value is kept within its range, while the text shows the counts as they came:
        // 7 done of 5 fills the bar and reads "7 of 5 tasks".
        bar->setValue(int(std::clamp<qint64>(counts->done, 0, counts->total)));
        QPalette tint = bar->palette();
        tint.setColor(QPalette::Highlight, Palette::accent());
        bar->setPalette(tint);
        layout->addWidget(bar, 0, Qt::AlignVCenter);
    }
    // The status takes the free width while it shows, its text against the name; without it the
    // spacer does.
    layout->addStretch();
    layout->addWidget(makeSyncStatus(row), 1);
    QLabel* name = packet_views::label(QStringLiteral("packet-name"), document_.packet.name, packet_views::monospaced(12),
                                       Palette::mutedInk, row);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    layout->addWidget(makeRefreshButton(row));
    return row;
}

// The label updates itself between rebuilds. It is hidden while there is no outcome, faint when
// synced, and in the accent colour for any other outcome.
QWidget* PacketDocumentView::makeSyncStatus(QWidget* parent)
{
    // One line: a long failure ends in an ellipsis, the whole of it in the tooltip.
    auto* status = new LineLimitedLabel(1, parent);
    status->setObjectName(QStringLiteral("packet-sync-status"));
    status->setFont(Fonts::system(11));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto show = [this, status] {
        const std::optional<PacketPushOutcome>& outcome = autoPush_.outcome();
        status->setFullText(outcome ? outcome->statusText(autoPush_.now()) : QString());
        status->setAccessibleName(status->fullText());
        status->setStyleSheet(QStringLiteral("color: %1;").arg(
            (!outcome || outcome->isSynced() ? Palette::faintInk() : Palette::accent()).name(QColor::HexArgb)));
        status->setVisible(outcome.has_value());
    };
    show();
    // outcomeChanged brings a new result and nowChanged a new time for the same result, as the
    // text depends on both. With the label as context, the connections end with it, which matters
    // because each rebuild makes another label.
    connect(&autoPush_, &PacketAutoPush::outcomeChanged, status, show);
    connect(&autoPush_, &PacketAutoPush::nowChanged, status, show);
    return status;
}

// The tooltip follows auto-push, but refresh() checks isOn() itself at the click, so what the
// click does never depends on the tooltip's text.
QWidget* PacketDocumentView::makeRefreshButton(QWidget* parent)
{
    auto* button = new MacRefreshButton(false, [this] { refresh(); }, parent);
    button->setObjectName(QStringLiteral("packet-refresh"));
    const auto showHelp = [this, button] {
        button->setToolTip(autoPush_.isOn() ? PlatformWords::local(tr("Send this Mac's changes and read the packet again"))
                                            : tr("Read the packet again"));
        button->setAccessibleName(button->toolTip());
    };
    showHelp();
    connect(&autoPush_, &PacketAutoPush::outcomeChanged, button, showHelp);
    return button;
}

// With auto-push off, the reload action is run directly; without such an action the click does
// nothing.
void PacketDocumentView::refresh()
{
    // With auto-push on, the host reads the packet again once the push is done.
    if (autoPush_.isOn()) {
        autoPush_.pushNow();
        return;
    }
    if (actions_.reload)
        detach(this, [reload = actions_.reload](Bound bound) { return bound(reload()); },
               QStringLiteral("packet reload"));
}

void PacketDocumentView::showTabs()
{
    const std::vector<PacketTab> tabs = packet_document::tabs(document_);
    std::vector<QString> titles;
    for (const PacketTab& tab : tabs)
        titles.push_back(tabTitle(document_, tab));
    // Equal titles keep the bar and move just its selection. The titles carry the warning sign, so
    // a part that gains its first error gets a new bar. Choosing a tab changes no title, so the
    // bar isn't destroyed while its own callback is running select().
    if (tabBar_ && titles == tabTitles_) {
        // The cast holds because tabBar_ is assigned in this method alone, with this same type.
        static_cast<MacPillTabBar<PacketTab>*>(tabBar_)->setSelection(currentTab());
        return;
    }
    packet_views::clear(*tabRow_);
    tabTitles_ = std::move(titles);
    tabBar_ = new MacPillTabBar<PacketTab>(
        tabs, currentTab(), [this](const PacketTab& tab) { return tabTitle(document_, tab); }, packetTabSymbol,
        [this](const PacketTab& tab) { select(tab); });
    tabBar_->setObjectName(QStringLiteral("packet-parts"));
    tabRow_->addStretch(1);
    tabRow_->addWidget(tabBar_);
    tabRow_->addStretch(1);
    tabBar_->show();
}

QWidget* PacketDocumentView::makeContent()
{
    const PacketTab tab = currentTab();
    if (const auto* part = std::get_if<PacketPart>(&tab.value))
        return makePartContent(*part);
    return takeHandoff();
}

// The path decides whether it is the same file. New content for that path goes into the existing
// view, while another path gets a new one.
PacketTasksView* PacketDocumentView::tasksView(const PacketFileStructure& structure)
{
    if (tasks_ && tasks_->structure().path == structure.path)
        tasks_->setInputs(structure, editing_);
    else
        tasks_ = new PacketTasksView(structure, editing_);
    return tasks_;
}

// Picks the richest form the part allows: editable sections or tasks if there is a structure, then
// its text as read-only Markdown, then a placeholder. A proposal with text but no structure is
// therefore shown read-only, and empty text counts as not yet written.
QWidget* PacketDocumentView::makePartContent(PacketPart part)
{
    QWidget* body = nullptr;
    const std::optional<PacketFileStructure> structure = packet_document::structure(document_, part);
    if (structure && (part == PacketPart::proposal || part == PacketPart::design))
        body = PacketSectionsView::forFile(sections_, document_, *structure, editing_);
    else if (structure && part == PacketPart::tasks && structure->tasks)
        body = tasksView(*structure);
    else if (const std::optional<QString> text = packet_document::content(document_, part); text && !text->isEmpty())
        body = packet_views::readOnlyMarkdown(*text, 48, nullptr);
    else {
        QLabel* placeholder = packet_views::label(QStringLiteral("packet-part-placeholder"),
                                                  tr("Keldra is still writing this part."), Fonts::system(12),
                                                  Palette::mutedInk, nullptr, true);
        placeholder->setContentsMargins(24, 24, 24, 24);
        placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeading);
        body = placeholder;
    }
    // Issues are looked up whatever the body is, so they also show above a placeholder. Without
    // any, the body is returned bare.
    const std::vector<PacketIssue> issues = packet_document::issues(document_, part);
    if (issues.empty())
        return body;
    auto* content = new QWidget;
    auto* layout = packet_views::stack(content, 0);
    layout->addWidget(makeIssues(issues, content));
    // From here the body is a child of the returned container, which is why rebuild() has to look
    // inside the content for the views it keeps.
    body->setParent(content);
    layout->addWidget(body, 1);
    return content;
}

QWidget* PacketDocumentView::makeIssues(const std::vector<PacketIssue>& issues, QWidget* parent)
{
    auto* outer = new QWidget(parent);
    outer->setObjectName(QStringLiteral("packet-issues"));
    auto* margins = packet_views::stack(outer, 0);
    margins->setContentsMargins(24, 0, 24, 8);
    auto* box = new RoundedFill(8, &Palette::quietFill, outer);
    auto* rows = packet_views::stack(box, 4);
    rows->setContentsMargins(8, 8, 8, 8);
    for (const PacketIssue& issue : issues)
        rows->addWidget(issueRow(issue, box));
    margins->addWidget(box);
    return outer;
}

// An existing hand-off gets the new document and place, and so keeps its own state. The edit and
// search actions are passed at creation alone, which is enough as actions_ doesn't change after
// the constructor.
QWidget* PacketDocumentView::takeHandoff()
{
    if (handoff_)
        handoff_->setInputs(document_, checkoutFolder_, root_);
    else
        handoff_ = new PacketHandoffView(document_, checkoutFolder_, root_, actions_.editPullRequest,
                                         actions_.searchPullRequests, clock_);
    return handoff_;
}

} // namespace keldra
