/*
 * Draws a work path as a row of clickable segments and shares the bar's width among them.
 * buildPath creates the segments from path_, and setPath discards them and builds again in the
 * same bar, so pointers to segments and the lists of tints and chevrons hold only until the path
 * changes. Clicks navigate through the app state or open a menu that popup fills at that moment.
 * Colours are recorded as tints and applied again when the appearance changes, and widths are
 * fitted after each build and resize.
 */
#include "work/views/MacWorkBreadcrumb.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "core/PlainTextFromMarkdown.h"
#include "api/models/AssetKindDefinition.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/Palette.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"
#include "work/MacWorkMenuState.h"
#include "work/PlanContainers.h"
#include "work/WorkRole.h"
#include "work/views/MacWorkMenuDialogs.h"
#include "work/views/WorkStatusLine.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace keldra {

namespace {

constexpr int chevronSize = 9;
constexpr int menuChevronSize = 8;
constexpr int dotSize = 7;

// A flat button drawn by the row of labels it holds; it may shrink to its labels' least widths.
class SegmentButton : public QPushButton {
public:
    // Preferred lets the row make the button narrower than its hint, down to minimumSizeHint,
    // while Fixed holds its height.
    explicit SegmentButton(QWidget* parent) : QPushButton(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The button has no text or icon of its own, so QPushButton's hint would not account for the
    // labels. The layout's size counts as soon as one is installed.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
};

QString originIcon(WorkOrigin::Kind kind)
{
    switch (kind) {
    case WorkOrigin::Kind::thread:
        return QStringLiteral("book.closed");
    case WorkOrigin::Kind::memory:
        return QStringLiteral("waveform");
    // Work leaves the switch for the last return, which also answers for a value not listed.
    case WorkOrigin::Kind::work:
        break;
    }
    return QStringLiteral("tray.full");
}

QString originHint(WorkOrigin::Kind kind)
{
    switch (kind) {
    case WorkOrigin::Kind::thread:
        return QStringLiteral("Opens the Thread in a new tab");
    case WorkOrigin::Kind::memory:
        return QStringLiteral("Opens the memory in a new tab");
    case WorkOrigin::Kind::work:
        break;
    }
    return QStringLiteral("Shows Work in the sidebar");
}

// Words that come with the status win over the general word for it.
QString dotTip(const WorkStatusResult& status)
{
    return status.words.value_or(workStatusWord(status.status));
}

} // namespace

// The members are initialised in the order the class declares them, and this list relies on it:
// path_ is built from item_ and documentId_ after they have been moved into place, and the dialogs
// take the menu state created just before them.
MacWorkBreadcrumb::MacWorkBreadcrumb(AppState& appState, WorkListItem item, std::optional<QString> documentId,
                                     QString tabId, MacWorkMenuItems::Actions actions, QWidget* parent)
    : QWidget(parent)
    , appState_(&appState)
    , item_(std::move(item))
    , documentId_(std::move(documentId))
    , tabId_(std::move(tabId))
    , path_(item_, documentId_)
    , actions_(std::move(actions))
    , menuState_(new MacWorkMenuState(this))
    , dialogs_(new MacWorkMenuDialogs(*this, *menuState_, [this] {
        // actions_ may be an empty function, which must not be called; the dialogs then get no
        // actions. It is read when they ask, not when the bar is built.
        return actions_ ? actions_() : std::optional<WorkActions>();
    }))
{
    setObjectName(QStringLiteral("work-breadcrumb"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    buildPath();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkBreadcrumb::applyColors);
}

MacWorkBreadcrumb::~MacWorkBreadcrumb() = default;

void MacWorkBreadcrumb::setPath(WorkListItem item, std::optional<QString> documentId)
{
    // An equal path keeps the present segments, so setting the same item again costs no rebuild.
    if (item == item_ && documentId == documentId_)
        return;
    item_ = std::move(item);
    documentId_ = std::move(documentId);
    // Built from the members, since the arguments have been moved from by now.
    path_ = WorkPathModel(item_, documentId_);
    // The segments may be the sender of what changed the path (a click that opened the plan):
    // they leave the bar now and go once that is over.
    while (QLayoutItem* entry = row_->takeAt(0)) {
        // The stretch at the end of the row has no widget. takeAt passes the layout item to the
        // caller, and deleting that item does not delete the widget it held, so the two are
        // disposed of separately.
        if (QWidget* segment = entry->widget()) {
            segment->hide();
            segment->setParent(nullptr);
            segment->deleteLater();
        }
        delete entry;
    }
    // Both lists hold plain pointers to labels inside the old segments. Left in place, they would
    // be used by the next colour change or width calculation after the labels are gone.
    tints_.clear();
    chevrons_.clear();
    origin_ = plan_ = menuButton_ = nullptr;
    buildPath();
    // Tells the parent's layout that the size hint has changed with the new titles.
    updateGeometry();
}

void MacWorkBreadcrumb::buildPath()
{
    setAccessibleName(path_.accessibilityLabel());
    origin_ = makeOrigin();
    row_->addWidget(origin_, 0, Qt::AlignVCenter);
    row_->addWidget(chevron(), 0, Qt::AlignVCenter);
    const bool showsDocument = path_.document.has_value();
    // With a document open the path reads origin, plan, document: the plan is a plain way back and
    // the document carries the menu. Without one the plan comes last, so it takes the current
    // style, the down chevron and the menu's object name.
    plan_ = makeSegment(showsDocument ? QStringLiteral("work-breadcrumb-plan") : QStringLiteral("work-breadcrumb-menu"),
                        path_.planTitle, !showsDocument, !showsDocument, path_.planStatus, path_.isArchived);
    plan_->setAccessibleDescription(showsDocument ? QStringLiteral("Shows the plan in this tab")
                                                  : QStringLiteral("Shows the plan's documents"));
    row_->addWidget(plan_, 0, Qt::AlignVCenter);
    if (showsDocument) {
        row_->addWidget(chevron(), 0, Qt::AlignVCenter);
        menuButton_ = makeSegment(QStringLiteral("work-breadcrumb-menu"), path_.document->displayTitle(), true, true,
                                  path_.documentStatus, false);
        menuButton_->setAccessibleDescription(QStringLiteral("Shows the plan's documents"));
        row_->addWidget(menuButton_, 0, Qt::AlignVCenter);
        connect(plan_, &QPushButton::clicked, this, &MacWorkBreadcrumb::openPlan);
    } else {
        // The two pointers now name the same button. segmentsByPriority and the loop below check
        // for this so as not to handle it twice.
        menuButton_ = plan_;
    }
    row_->addStretch(1);
    connect(menuButton_, &QPushButton::clicked, this, [this] {
        // The menu opens at the button's lower left corner.
        popup([this](QMenu& menu) { fillDocumentsMenu(menu); },
              menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    });
    // The null entry stands for a document segment that is not there. Listing the plan a second
    // time would connect it twice and bring up two menus for one right click.
    for (QPushButton* segment : {plan_, showsDocument ? menuButton_ : nullptr}) {
        if (!segment)
            continue;
        const bool forDocument = segment != plan_;
        segment->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(segment, &QWidget::customContextMenuRequested, this, [this, segment, forDocument](const QPoint& at) {
            popup([this, forDocument](QMenu& menu) { fillWorkMenu(menu, forDocument); }, segment->mapToGlobal(at));
        });
    }
    // New segments start without a width limit, and replacing them need not resize the bar, so
    // they are fitted here as well as in resizeEvent.
    fitSegments();
}

QString MacWorkBreadcrumb::title() const
{
    return path_.document ? path_.document->displayTitle() : path_.planTitle;
}

QPushButton* MacWorkBreadcrumb::makeOrigin()
{
    // Only threads and memories show the origin's own name; the Work origin has a fixed title.
    const QString title = path_.origin.kind == WorkOrigin::Kind::work ? QStringLiteral("Work") : path_.origin.name;
    auto* button = new SegmentButton(this);
    button->setObjectName(QStringLiteral("work-breadcrumb-origin"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    button->setAccessibleDescription(originHint(path_.origin.kind));
    button->setToolTip(title);
    auto* label = new QHBoxLayout(button);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(4);
    label->addWidget(symbolLabel(originIcon(path_.origin.kind), 10, &Palette::mutedInk, button));
    auto* text = new MiddleElidedLabel(plainTextFromMarkdown(title), button);
    text->setObjectName(QStringLiteral("work-breadcrumb-origin-title"));
    text->setFont(Fonts::system(13, QFont::Medium));
    // Without this the label would be the mouse's target instead of the button around it.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    tint(*text, &Palette::mutedInk);
    label->addWidget(text);
    connect(button, &QPushButton::clicked, this, &MacWorkBreadcrumb::openOrigin);
    return button;
}

// The flags are independent: current picks the heavier weight and stronger ink, isMenu adds the
// down chevron, and archived adds the badge. The order of adding is the order shown: title, badge,
// dot, chevron.
QPushButton* MacWorkBreadcrumb::makeSegment(const QString& objectName, const QString& title, bool current, bool isMenu,
                                            const WorkStatusResult& status, bool archived)
{
    auto* button = new SegmentButton(this);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(plainTextFromMarkdown(title));
    button->setToolTip(title);
    auto* label = new QHBoxLayout(button);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(isMenu ? 3 : 4);
    auto* text = new MiddleElidedLabel(plainTextFromMarkdown(title), button);
    text->setFont(Fonts::system(13, current ? QFont::DemiBold : QFont::Medium));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    tint(*text, current ? &Palette::bodyInk : &Palette::mutedInk);
    label->addWidget(text);
    if (archived) {
        auto* badge = Labels::plainText(QStringLiteral("work-breadcrumb-archived"), Fonts::system(10, QFont::Medium), button);
        badge->setText(QStringLiteral("Archived"));
        badge->setContentsMargins(6, 1, 6, 1);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // On the chip fill (mutedSurface), following the appearance.
        const auto paintBadge = [badge] {
            badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 7px;")
                                     .arg(Palette::mutedSurface().name(), Palette::mutedInk().name()));
        };
        paintBadge();
        // The badge needs a fill as well as a text colour, which a tint does not hold, so it
        // repaints itself. With the badge as the connection's context, the connection ends when
        // the badge is deleted.
        connect(&Appearance::shared(), &Appearance::changed, badge, paintBadge);
        label->addWidget(badge);
    }
    // A null result means that this status has no dot, and the segment goes without one.
    if (StatusDot* dot = WorkStatusLine::dot(status, dotSize, button)) {
        dot->setToolTip(dotTip(status));
        dot->setObjectName(QStringLiteral("work-breadcrumb-dot"));
        label->addWidget(dot);
    }
    if (isMenu)
        label->addWidget(symbolLabel(QStringLiteral("chevron.down"), menuChevronSize, &Palette::faintInk, button));
    return button;
}

QLabel* MacWorkBreadcrumb::chevron()
{
    QLabel* label = symbolLabel(QStringLiteral("chevron.right"), chevronSize, &Palette::faintInk, this);
    // Kept so that chevronsWidth can count it; symbolLabel has already recorded its tint.
    chevrons_.push_back(label);
    return label;
}

std::vector<QPushButton*> MacWorkBreadcrumb::segmentsByPriority() const
{
    std::vector<QPushButton*> segments;
    // When the plan is also the menu button it must be listed once, or its width would be counted
    // twice.
    if (menuButton_ != plan_)
        segments.push_back(menuButton_);
    segments.push_back(plan_);
    segments.push_back(origin_);
    return segments;
}

int MacWorkBreadcrumb::chevronsWidth() const
{
    int width = 0;
    for (const QLabel* chevron : chevrons_)
        width += chevron->sizeHint().width();
    // A gap on each side of every chevron.
    return width + 2 * int(chevrons_.size()) * row_->spacing();
}

QSize MacWorkBreadcrumb::sizeHint() const
{
    // The segments' own widths, not the ones they were cut to, so that a wider bar gives them back.
    int width = chevronsWidth();
    for (const QPushButton* segment : segmentsByPriority())
        width += segment->sizeHint().width();
    // The row has no margins, so nothing is added for them. The height is the one the layout
    // gives.
    return {width, QWidget::sizeHint().height()};
}

void MacWorkBreadcrumb::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSegments();
}

void MacWorkBreadcrumb::fitSegments()
{
    // Each segment keeps at least its least width; the room above that goes to the document first,
    // then the plan, and the origin last, so that the origin gives way first.
    const std::vector<QPushButton*> segments = segmentsByPriority();
    // For example, take a bar 300 wide with 40 for chevrons, least widths of 30 each, and full
    // widths of 150, 120 and 80 for document, plan and origin. The spare room is 300 - 40 - 90 =
    // 170. The document takes 120 and reaches 150, the plan takes the remaining 50 and reaches 80,
    // and the origin stays at 30.
    int spare = width() - chevronsWidth();
    for (const QPushButton* segment : segments)
        spare -= segment->minimumSizeHint().width();
    for (QPushButton* segment : segments) {
        const int least = segment->minimumSizeHint().width();
        // In a bar too narrow for the least widths the spare room is negative, and the clamp turns
        // it into 0. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        const int given = std::clamp(spare, 0, std::max(0, segment->sizeHint().width() - least));
        // A maximum, not a fixed width; room that no segment wants is left to the stretch at the
        // end.
        segment->setMaximumWidth(least + given);
        spare -= given;
    }
}

QLabel* MacWorkBreadcrumb::symbolLabel(const QString& name, int size, Tint::Color color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Chevrons and the origin's icon say nothing the bar's label does not.
    accessibility::setHidden(label, true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Recorded first and then applied through the list, so the first drawing and later appearance
    // changes take the same path.
    tints_.push_back({label, name, size, color});
    tints_.back().apply();
    return label;
}

void MacWorkBreadcrumb::tint(QLabel& label, Tint::Color color)
{
    // An empty symbol name marks a text label for apply, and the size is then not used.
    tints_.push_back({&label, QString(), 0, color});
    tints_.back().apply();
}

void MacWorkBreadcrumb::Tint::apply() const
{
    // Text only needs a new colour, but a symbol is a picture with the colour drawn in, so it is
    // made again, at the label's pixel ratio to stay sharp.
    if (symbol.isEmpty())
        Labels::setTextColor(*label, color());
    else
        label->setPixmap(Symbols::pixmap(symbol, size, color(), label->devicePixelRatioF()));
}

void MacWorkBreadcrumb::openOrigin()
{
    // The pointer becomes null when the app state is destroyed, which the bar may outlive.
    if (!appState_)
        return;
    const WorkOrigin& origin = path_.origin;
    switch (origin.kind) {
    case WorkOrigin::Kind::thread:
        // The sidebar section is selected as well as the tab opened; for a thread the two differ,
        // with home in the sidebar and read for the tab.
        appState_->navigation().setSelectedSection(MacSection::home);
        appState_->openTab(MacSection::read, origin.id, origin.name, MacViewHint::default_);
        return;
    case WorkOrigin::Kind::memory:
        appState_->navigation().setSelectedSection(MacSection::memories);
        appState_->openTab(MacSection::memories, origin.id, origin.name, MacViewHint::default_);
        return;
    case WorkOrigin::Kind::work:
        appState_->showSection(MacSection::work);
        return;
    }
}

void MacWorkBreadcrumb::openPlan()
{
    // Uses the bar's own tab, which need not be the active one.
    if (appState_)
        PlanContainers(*appState_).openPlanContainer(tabId_);
}

void MacWorkBreadcrumb::choose(const WorkAsset& member)
{
    // Without a task there is no plan to move within, so the choice does nothing.
    if (!appState_ || !item_.row.taskId)
        return;
    // The plan is handled by role, before any document lookup. If no document is open the plan is
    // already showing, and choosing it changes nothing.
    if (workRole(member.assetType) == WorkRole::plan) {
        if (documentId_)
            openPlan();
        return;
    }
    // An empty documentId_ is unequal to any id, so this stops only the document already open.
    if (documentId_ == member.id)
        return;
    PlanContainers containers(*appState_);
    const MacTabTarget target = PlanContainers::documentTarget(member);
    // The same preference as a click in MacPlanDocumentList: a tab found for the document, then
    // this bar's tab, then a new one.
    if (containers.findPlanContainerTab(target) || containers.focusPlanContainer(tabId_, target, true))
        return;
    appState_->openTab(target.section, target.itemId, target.title, target.viewHint);
}

void MacWorkBreadcrumb::fillDocumentsMenu(QMenu& menu)
{
    for (const WorkAsset& member : path_.members) {
        const bool isPlan = workRole(member.assetType) == WorkRole::plan;
        // An open document is matched by id. Without one, the tick goes to the member whose role
        // is plan.
        const bool shown = path_.document ? member.id == path_.document->id : isPlan;
        // The tick replaces the member's usual symbol, so the shown entry does not display its
        // kind.
        const QString symbol = shown ? QStringLiteral("checkmark")
                                     : isPlan ? QStringLiteral("checklist")
                                              : AssetKindDefinition::symbolFor(member.assetType.toLower());
        QAction* action = MacMenuItemLabel{workMemberMenuTitle(member, item_), symbol}.addTo(menu);
        action->setObjectName(member.id);
        // The member is copied into the handler because the menu stays open without blocking, and
        // setPath may replace path_ and its members meanwhile.
        connect(action, &QAction::triggered, this, [this, member] { choose(member); });
    }
}

void MacWorkBreadcrumb::fillWorkMenu(QMenu& menu, bool forDocument)
{
    // Without a child the target is the whole row, so the plan's menu offers row actions and the
    // document's menu offers those for a single document.
    const WorkTarget target{item_, forDocument ? path_.document : std::nullopt};
    MacWorkMenuItems::fill(menu, target, *menuState_, {appState_.data(), MacContainerOrigin::tab(tabId_), actions_});
}

void MacWorkBreadcrumb::popup(const std::function<void(QMenu&)>& fill, const QPoint& at)
{
    // Shown without blocking: the menu deletes itself once it closes.
    // Held by the bar, not the segment: a new path must not close a menu that is open.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Filled before it is announced and shown, so that an empty menu can be dropped and listeners
    // to menuShown find the entries in place.
    fill(*menu);
    if (menu->isEmpty()) {
        // Deleting on close would not help here, as a menu that was never shown does not close.
        delete menu;
        return;
    }
    emit menuShown(menu);
    menu->popup(at);
}

void MacWorkBreadcrumb::applyColors()
{
    // Covers the texts and symbols of the current path; archived badges follow the appearance
    // through their own connection.
    for (const Tint& each : tints_)
        each.apply();
}

} // namespace keldra
