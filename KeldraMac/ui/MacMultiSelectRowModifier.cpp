#include "ui/MacMultiSelectRowModifier.h"

#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacWorkspaceSubmenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int selectionPadding = 12;
constexpr qreal selectionCornerRadius = 10;

const Color& highlightedFill()
{
    static const Color color = Color::adaptive(Color::fromHex(0xF3EBE7), 0x3A2B22);
    return color;
}

const Color& plainFill()
{
    static const Color color = Color::adaptive(Color::fromHex(0xFBF6F4), 0x24201D);
    return color;
}

const Color& selectionBorder()
{
    static const Color color = Color::adaptive(Color::fromHex(0xE8D8CE), 0x3D3631);
    return color;
}

} // namespace

MacMultiSelectRowModifier::MacMultiSelectRowModifier(QWidget* content, QString itemId, Binding<QSet<QString>> selectedIds,
                                                     std::vector<Entry> allItems, std::optional<QString> currentId,
                                                     std::vector<WorkspaceItem> workspaces, Callbacks callbacks,
                                                     QWidget* parent)
    : QWidget(parent)
    , itemId_(std::move(itemId))
    , selectedIds_(std::move(selectedIds))
    , allItems_(std::move(allItems))
    , currentId_(std::move(currentId))
    , workspaces_(std::move(workspaces))
    , callbacks_(std::move(callbacks))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(selectionPadding, selectionPadding, selectionPadding, selectionPadding);
    if (content)
        layout->addWidget(content);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacMultiSelectRowModifier::setCurrentId(std::optional<QString> currentId)
{
    currentId_ = std::move(currentId);
    update();
}

void MacMultiSelectRowModifier::setAllItems(std::vector<Entry> allItems)
{
    allItems_ = std::move(allItems);
}

bool MacMultiSelectRowModifier::isSelected() const
{
    return selectedIds_.get().contains(itemId_);
}

void MacMultiSelectRowModifier::handleClick(Qt::KeyboardModifiers modifiers)
{
    QSet<QString> selection = selectedIds_.get();
    if (modifiers & Qt::ControlModifier) {
        if (!selection.remove(itemId_))
            selection.insert(itemId_);
        selectedIds_.set(selection);
        update();
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        // The set keeps no click order: with several members any of them may be the anchor.
        const std::optional<QString> anchor = selection.isEmpty() ? currentId_ : std::optional(*selection.cbegin());
        if (anchor) {
            selectRange(*anchor);
            return;
        }
    }
    selectedIds_.set({});
    update();
    if (callbacks_.onOpen)
        callbacks_.onOpen();
}

void MacMultiSelectRowModifier::selectRange(const QString& anchor)
{
    const auto position = [this](const QString& id) {
        return std::find_if(allItems_.begin(), allItems_.end(), [&](const Entry& entry) { return entry.id == id; });
    };
    const auto from = position(anchor);
    const auto to = position(itemId_);
    if (from == allItems_.end() || to == allItems_.end()) {
        selectedIds_.set({itemId_});
        update();
        if (callbacks_.onOpen)
            callbacks_.onOpen();
        return;
    }
    QSet<QString> range;
    for (auto it = std::min(from, to); it <= std::max(from, to); ++it)
        range.insert(it->id);
    selectedIds_.set(range);
    update();
}

void MacMultiSelectRowModifier::buildContextMenu(QMenu& menu) const
{
    const QSet<QString> selection = selectedIds_.get();
    if (selection.size() >= 2 && selection.contains(itemId_))
        buildSelectionMenu(menu, selection);
    else if (callbacks_.singleContextMenu)
        callbacks_.singleContextMenu(menu);
}

void MacMultiSelectRowModifier::buildSelectionMenu(QMenu& menu, const QSet<QString>& selection) const
{
    const QString count = QString::number(selection.size());
    const bool allFavorite = std::all_of(allItems_.begin(), allItems_.end(),
        [&](const Entry& entry) { return !selection.contains(entry.id) || entry.isFavorite; });
    const MacMenuItemLabel favorite = allFavorite
        ? MacMenuItemLabel{QStringLiteral("Unfavorite ") + count + QStringLiteral(" Items"), QStringLiteral("star.slash")}
        : MacMenuItemLabel{QStringLiteral("Favorite ") + count + QStringLiteral(" Items"), QStringLiteral("star")};
    QAction* favoriteAction = favorite.addTo(menu);
    favoriteAction->setObjectName(QStringLiteral("multi-select-favorite"));
    connect(favoriteAction, &QAction::triggered, &menu, [selection, toggle = callbacks_.onToggleFavorite] {
        if (toggle)
            for (const QString& id : selection)
                toggle(id);
    });

    MacWorkspaceSubmenu{workspaces_, std::nullopt, [selection, set = callbacks_.onSetWorkspace](std::optional<QString> workspace) {
        if (set)
            for (const QString& id : selection)
                set(id, workspace);
    }}.addTo(menu);

    menu.addSeparator();
    QAction* trash = MacMenuItemLabel{QStringLiteral("Trash ") + count + QStringLiteral(" Items"), QStringLiteral("trash")}.addTo(menu);
    trash->setObjectName(QStringLiteral("multi-select-trash"));
    connect(trash, &QAction::triggered, &menu, [confirm = callbacks_.onTrashConfirm] {
        if (confirm)
            confirm();
    });
}

void MacMultiSelectRowModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool highlighted = isHighlighted();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), selectionCornerRadius, selectionCornerRadius);
    painter.fillPath(card, (highlighted ? highlightedFill() : plainFill()).current());
    if (highlighted)
        return;
    painter.setPen(QPen(selectionBorder().current(), 1));
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, selectionCornerRadius - 0.5, selectionCornerRadius - 0.5);
}

void MacMultiSelectRowModifier::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void MacMultiSelectRowModifier::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        handleClick(event->modifiers());
    event->accept();
}

void MacMultiSelectRowModifier::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    buildContextMenu(menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

} // namespace keldra
