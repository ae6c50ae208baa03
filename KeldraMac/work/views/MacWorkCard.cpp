/*
 * Draws one work item as a rounded card and fills the context menus of work targets. The
 * constructor builds the head row and, for an item with documents, the disclosure and its block of
 * rows; actOn ties each of these rows to the open and menu callbacks. Whether the card is expanded
 * is fixed when it is made: a toggle only calls back, and the card made next plays the change
 * through foldFromPreviousState. The menu's effects work on copies of the target and go through
 * the app state or the shared menu state.
 */
#include "work/views/MacWorkCard.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "ui/Appearance.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/Unfold.h"
#include "work/MacWorkMenuState.h"
#include "work/OpenWork.h"
#include "work/WorkRole.h"
#include "work/views/MacWorkChildRow.h"
#include "work/views/MacWorkDocumentsDisclosure.h"
#include "work/views/MacWorkRow.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// The gap between the card's lines: head row, disclosure and each document.
constexpr int cardSpacing = 8;

} // namespace

// The item is moved into item_ first and the head row is built from item_, as the parameter is
// empty by then. This relies on item_ being declared before row_ in the class.
MacWorkCard::MacWorkCard(const AppState* appState, WorkListItem item, bool isSelected, bool isExpanded,
                         std::function<void()> onToggle, std::function<void()> onToggleFavorite, Open onOpen, Menu menu,
                         QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , isSelected_(isSelected)
    , onOpen_(std::move(onOpen))
    , menu_(std::move(menu))
    , row_(new MacWorkRow(item_, isSelected, std::move(onToggleFavorite), this))
    , appState_(appState)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("work-card"));
    column_->setContentsMargins(12, 12, 12, 12);
    // The gaps are laid by hand: a folded block of documents must take no gap above it either.
    column_->setSpacing(0);
    column_->addWidget(row_);
    actOn(*row_, WorkTarget{item_, std::nullopt});
    // Without children there is no disclosure and no block, so disclosure_ and documents_ stay
    // null and onToggle is dropped unused.
    if (!item_.row.children.empty()) {
        disclosure_ = new MacWorkDocumentsDisclosure(int(item_.row.children.size()), isExpanded, isSelected,
                                                     std::move(onToggle), this);
        column_->addSpacing(cardSpacing);
        column_->addWidget(disclosure_);
        if (isExpanded) {
            // Without an app state no id is passed, and then no document is marked as open.
            documents_ = makeDocuments(appState ? openDocumentId(*appState) : std::nullopt);
            column_->addWidget(documents_);
        }
    }
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// Meant for a card just made by a toggle. An expanded card unfolds the block it already has; a
// collapsed one has none, so it makes the block only to fold it away.
void MacWorkCard::foldFromPreviousState()
{
    if (!disclosure_)
        return;
    disclosure_->turnFromPreviousState();
    if (documents_) {
        // Hidden first, so that the block is not seen at full height before it unfolds.
        documents_->hide();
        unfold::open(documents_, motion::quick);
        return;
    }
    // The rows that were shown go as a picture; the card lists none.
    QWidget* leaving = makeDocuments(appState_ ? openDocumentId(*appState_) : std::nullopt);
    // makeDocuments has just listed the leaving rows; documentRows() must be empty for a collapsed
    // card.
    documentRows_.clear();
    column_->addWidget(leaving);
    unfold::leave(leaving, motion::quick);
}

std::optional<QString> MacWorkCard::openDocumentId(const AppState& appState)
{
    const std::optional<MacTab> tab = appState.activeTab();
    if (!tab || tab->section != MacSection::write)
        return std::nullopt;
    return appState.isShowingRecordingTab() ? appState.account().activeTranscriptId() : tab->itemId;
}

// Besides returning the block, this appends every row to documentRows_, in the order of the
// children. It does not clear the list, so a second call on the same card needs that done around
// it.
QWidget* MacWorkCard::makeDocuments(const std::optional<QString>& openId)
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("work-card-documents"));
    auto* rows = new QVBoxLayout(block);
    // The gap under the disclosure is the block's own top margin, so it comes and goes with the
    // block.
    rows->setContentsMargins(0, cardSpacing, 0, 0);
    rows->setSpacing(cardSpacing);
    for (const WorkAsset& asset : item_.row.children) {
        // A document without a status of its own gets the empty one instead of a null pointer.
        const WorkStatusResult* status = item_.memberStatus.find(asset.id);
        auto* document = new MacWorkChildRow(asset, status ? *status : WorkStatusResult::none(), isSelected_,
                                             openId == asset.id, block);
        actOn(*document, WorkTarget{item_, asset});
        rows->addWidget(document);
        documentRows_.push_back(document);
    }
    return block;
}

// The target is copied into both connections, so they need nothing from the caller later. The
// button is held by reference, which holds because the connection ends when the button, its
// sender, is destroyed.
void MacWorkCard::actOn(QAbstractButton& button, const WorkTarget& target)
{
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&button, &QAbstractButton::clicked, this, [this, target] {
        if (onOpen_)
            onOpen_(target);
    });
    connect(&button, &QWidget::customContextMenuRequested, this, [this, &button, target](const QPoint& at) {
        showMenu(target, button.mapToGlobal(at));
    });
}

void MacWorkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the stroke inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The card surface and its border: panelBackground and softBorder hold them.
    painter.fillPath(shape, isSelected_ ? Palette::selectedSurface() : Palette::panelBackground());
    if (isSelected_)
        return;
    painter.setPen(QPen(Palette::softBorder(), 1));
    painter.drawPath(shape);
}

void MacWorkCard::showMenu(const WorkTarget& target, const QPoint& at)
{
    if (!menu_)
        return;
    // Built and shown without blocking: the menu deletes itself once it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_(*menu, target);
    if (menu->isEmpty()) {
        // A menu that was never shown never closes, so WA_DeleteOnClose would not free it.
        delete menu;
        return;
    }
    emit menuShown(menu);
    menu->popup(at);
}

namespace {

struct MenuItem {
    WorkMenuAction action;
    const char* name;
    const char* title;
    const char* icon;
};

// The menu's items in the order they show; the favourite's words follow the asset.
const MenuItem menuItems[] = {
    {WorkMenuAction::openInNewTab, "open-in-new-tab", "Open in New Tab", "plus.rectangle.on.rectangle"},
    {WorkMenuAction::openThread, "open-thread", "Open Thread", "book.closed"},
    {WorkMenuAction::openPlan, "open-plan", "Open Plan", "checklist"},
    {WorkMenuAction::favorite, "favorite", "Favorite", "star"},
    {WorkMenuAction::markDone, "mark-done", "Mark Done", "checkmark.circle"},
    {WorkMenuAction::archive, "archive", "Archive", "archivebox"},
    {WorkMenuAction::unarchive, "unarchive", "Unarchive", "tray.and.arrow.up"},
    {WorkMenuAction::reopenTask, "reopen-task", "Reopen Task", "arrow.uturn.backward"},
    {WorkMenuAction::moveToTrash, "trash", "Move to Trash", "trash"},
};

using Operation = QCoro::Task<std::optional<QString>> (WorkActions::*)(WorkTarget) const;

// Gives the function to run when the item is chosen. It holds the state by reference, so it must
// not outlive it; fill makes the state the context of the connection for that reason.
std::function<void()> effectOf(WorkMenuAction action, const WorkTarget& target, MacWorkMenuState& state,
                               const MacWorkMenuItems::Context& context)
{
    AppState* appState = context.appState;
    // Turns a WorkActions method into an effect. The services are asked for when the item is
    // chosen, not when the menu is built, and without them the effect does nothing.
    auto run = [&state, actions = context.actions, target](Operation operation) {
        return [&state, actions, target, operation] {
            if (!actions)
                return;
            // The inner function takes its own copy of the services and the target, as the
            // operation is a coroutine that can still be running after this effect has returned.
            if (const std::optional<WorkActions> services = actions())
                state.run([services = *services, target, operation] { return (services.*operation)(target); });
        };
    };
    switch (action) {
    case WorkMenuAction::openInNewTab:
        return [appState, target] { if (appState) openWorkInNewTab(target, *appState); };
    case WorkMenuAction::openThread:
        return [appState, target] { if (appState) openWorkThread(target.item.row, *appState); };
    case WorkMenuAction::openPlan:
        return [appState, target, origin = context.origin] {
            if (const std::optional<WorkAsset> plan = target.item.row.plan(); plan && appState)
                openWork(WorkTarget{target.item, plan}, *appState, origin);
        };
    case WorkMenuAction::favorite:
        return run(&WorkActions::toggleFavorite);
    case WorkMenuAction::markDone:
        return run(&WorkActions::markDone);
    case WorkMenuAction::archive:
        return [&state, target] { state.setArchiveConfirmation(WorkArchiveConfirmation::of(target)); };
    case WorkMenuAction::unarchive:
        return run(&WorkActions::unarchive);
    case WorkMenuAction::reopenTask:
        return run(&WorkActions::reopenTask);
    case WorkMenuAction::moveToTrash:
        return [&state, target] { state.setTrashTarget(target); };
    }
    return {};
}

// Open Thread and Open Plan also need what they open.
bool hasWhatItOpens(WorkMenuAction action, const WorkRow& row)
{
    if (action == WorkMenuAction::openThread)
        return row.threadId.has_value();
    if (action == WorkMenuAction::openPlan)
        return row.plan().has_value();
    return true;
}

} // namespace

// Walks the fixed table and not the offered list, so the order of the offered actions, or one
// named twice, changes nothing in the menu.
void MacWorkMenuItems::fill(QMenu& menu, const WorkTarget& target, MacWorkMenuState& state, const Context& context)
{
    const std::vector<WorkMenuAction> offered = target.menuActions();
    for (const MenuItem& item : menuItems) {
        if (std::find(offered.begin(), offered.end(), item.action) == offered.end()
            || !hasWhatItOpens(item.action, target.item.row))
            continue;
        QString title = QString::fromLatin1(item.title);
        QString icon = QString::fromLatin1(item.icon);
        if (item.action == WorkMenuAction::favorite && target.asset().isFavorite) {
            title = QStringLiteral("Unfavorite");
            icon = QStringLiteral("star.slash");
        }
        if (item.action == WorkMenuAction::moveToTrash)
            menu.addSeparator();
        QAction* action = MacMenuItemLabel{title, icon, item.action == WorkMenuAction::moveToTrash}.addTo(menu);
        action->setObjectName(QStringLiteral("work-menu-") + QString::fromLatin1(item.name));
        // With the state as context the connection is dropped when the state is destroyed, before
        // the reference in the effect could dangle.
        QObject::connect(action, &QAction::triggered, &state, effectOf(item.action, target, state, context));
        // If Move to Trash comes right after this item, two separators stand together; QMenu shows
        // them as one by default.
        if (item.action == WorkMenuAction::openInNewTab)
            menu.addSeparator();
    }
}

} // namespace keldra
