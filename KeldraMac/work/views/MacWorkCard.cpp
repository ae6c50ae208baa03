#include "work/views/MacWorkCard.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "work/MacWorkMenuState.h"
#include "work/OpenWork.h"
#include "work/WorkRole.h"
#include "ui/FavoriteStarButton.h"
#include "work/views/WorkStatusLine.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

QString workCardDetail(const WorkRow& row)
{
    const std::size_t documents = row.assets().size();
    if (row.taskId)
        return documents == 1 ? QStringLiteral("Task · 1 document") : QStringLiteral("Task · %1 documents").arg(documents);
    return QStringLiteral("Document");
}

} // namespace

MacWorkCard::MacWorkCard(WorkListItem item, bool isSelected, bool isExpanded, std::function<void()> onToggle,
                         Open onOpen, Menu menu, QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , isSelected_(isSelected)
    , isExpanded_(isExpanded)
    , onToggle_(std::move(onToggle))
    , onOpen_(std::move(onOpen))
    , menu_(std::move(menu))
    , title_(Labels::plainText(QStringLiteral("work-card-title"), Fonts::system(14, QFont::DemiBold), this))
    , detail_(Labels::plainText(QStringLiteral("work-card-detail"), Fonts::system(12), this))
{
    setObjectName(QStringLiteral("work-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title(item_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(makeHead());
    title_->setText(title(item_));
    title_->setWordWrap(true);
    // The card's width decides the wrapped title's height; a policy without height-for-width gave it
    // one line's height and cut the rest.
    QSizePolicy titlePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titlePolicy.setHeightForWidth(true);
    title_->setSizePolicy(titlePolicy);
    column->addWidget(title_);
    if (item_.row.threadSubject && !item_.row.threadSubject->isEmpty()) {
        thread_ = Labels::plainText(QStringLiteral("work-card-thread"), Fonts::system(12), this);
        thread_->setText(*item_.row.threadSubject);
        column->addWidget(thread_);
    }
    column->addWidget(new WorkStatusLine(item_.status, this));
    if (item_.status.secondary) {
        secondary_ = Labels::plainText(QStringLiteral("work-card-secondary"), Fonts::system(11), this);
        secondary_->setText(*item_.status.secondary);
        column->addWidget(secondary_);
    }
    detail_->setText(workCardDetail(item_.row));
    detail_->setVisible(isExpanded_);
    column->addWidget(detail_);
    addDocuments(*column);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkCard::applyColors);
    applyColors();
}

QWidget* MacWorkCard::makeHead()
{
    auto* head = new QWidget(this);
    head_ = new QHBoxLayout(head);
    head_->setContentsMargins(0, 0, 0, 0);
    head_->setSpacing(6);
    kind_ = Labels::plainText(QStringLiteral("work-card-kind"), Fonts::system(11, QFont::Medium), head);
    kind_->setText(item_.row.kind == WorkRow::Kind::workItem ? QStringLiteral("Work item") : item_.row.root.kindLabel());
    head_->addWidget(kind_);
    head_->addStretch(1);
    if (!item_.row.children.empty()) {
        const int count = int(item_.row.children.size()) + 1;
        const QString text = (isExpanded_ ? QStringLiteral("Hide documents (%1)") : QStringLiteral("Show documents (%1)")).arg(count);
        auto* button = Labels::plainButton(QStringLiteral("work-card-disclosure"), text, Fonts::system(11), head);
        button->setFlat(true);
        button->setAccessibleName(text);
        connect(button, &QPushButton::clicked, this, [this] {
            if (onToggle_)
                onToggle_();
        });
        disclosure_ = button;
        head_->addWidget(button);
    }
    return head;
}

void MacWorkCard::addDocuments(QVBoxLayout& column)
{
    if (!isExpanded_ || item_.row.children.empty())
        return;
    std::vector<WorkAsset> documents{item_.row.root};
    documents.insert(documents.end(), item_.row.children.begin(), item_.row.children.end());
    for (const WorkAsset& asset : documents) {
        const QString text = asset.kindLabel() + QStringLiteral(" · ") + asset.displayTitle();
        auto* button = Labels::plainButton(QStringLiteral("work-card-document"), text, Fonts::system(12), this);
        button->setFlat(true);
        button->setAccessibleName(text);
        // A long title is cut by the card's width, never widens the card.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        const WorkTarget target{item_, asset};
        connect(button, &QPushButton::clicked, this, [this, target] {
            if (onOpen_)
                onOpen_(target);
        });
        connect(button, &QWidget::customContextMenuRequested, this, [this, button, target](const QPoint& at) {
            showMenu(target, button->mapToGlobal(at));
        });
        column.addWidget(button);
        if (const WorkStatusResult* status = item_.memberStatus.find(asset.id))
            column.addWidget(new WorkStatusLine(*status, this));
        documentRows_.push_back(button);
    }
}

void MacWorkCard::setOnToggleFavorite(std::function<void()> onToggleFavorite)
{
    if (star_)
        return;
    star_ = new FavoriteStarButton(item_.row.root.isFavorite, StarPosition::titleRow, std::move(onToggleFavorite), this);
    star_->setObjectName(QStringLiteral("work-card-star"));
    star_->setAccessibleName(item_.row.root.isFavorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"));
    head_->addWidget(star_);
}

QString MacWorkCard::title(const WorkListItem& item)
{
    const WorkRow& row = item.row;
    if (row.taskId)
        return row.planTitle();
    return row.root.title.isEmpty() ? QStringLiteral("Untitled") : row.root.title;
}

void MacWorkCard::applyColors()
{
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*detail_, Palette::mutedInk());
    Labels::setTextColor(*kind_, Palette::accent());
    for (QLabel* muted : {thread_, secondary_})
        if (muted)
            Labels::setTextColor(*muted, Palette::secondaryText());
    update();
}

void MacWorkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, isSelected_ ? Palette::selectedSurface() : Palette::cardBackground());
    painter.setPen(QPen(hasFocus() ? Palette::accent() : Palette::cardBorder(), 1));
    painter.drawPath(shape);
}

void MacWorkCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_)
        onOpen_(WorkTarget{item_, std::nullopt});
    QWidget::mouseReleaseEvent(event);
}

void MacWorkCard::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onOpen_) {
        onOpen_(WorkTarget{item_, std::nullopt});
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacWorkCard::contextMenuEvent(QContextMenuEvent* event)
{
    showMenu(WorkTarget{item_, std::nullopt}, event->globalPos());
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

std::function<void()> effectOf(WorkMenuAction action, const WorkTarget& target, MacWorkMenuState& state,
                               const MacWorkMenuItems::Context& context)
{
    AppState* appState = context.appState;
    auto run = [&state, actions = context.actions, target](Operation operation) {
        return [&state, actions, target, operation] {
            if (!actions)
                return;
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
        QAction* action = MacMenuItemLabel{title, icon}.addTo(menu);
        action->setObjectName(QStringLiteral("work-menu-") + QString::fromLatin1(item.name));
        QObject::connect(action, &QAction::triggered, &state, effectOf(item.action, target, state, context));
        if (item.action == WorkMenuAction::openInNewTab)
            menu.addSeparator();
    }
}

} // namespace keldra
