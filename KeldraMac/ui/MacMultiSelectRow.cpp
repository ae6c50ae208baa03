#include "ui/MacMultiSelectRow.h"

#include "ui/Color.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacWorkspaceSubmenu.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace keldra {

namespace {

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

MacMultiSelectRow::MacMultiSelectRow(QString itemId, Binding<QSet<QString>> selectedIds, std::vector<Entry> allItems,
                                     std::optional<QString> currentId, std::vector<WorkspaceItem> workspaces,
                                     Callbacks callbacks)
    : itemId_(std::move(itemId))
    , selectedIds_(std::move(selectedIds))
    , allItems_(std::move(allItems))
    , currentId_(std::move(currentId))
    , workspaces_(std::move(workspaces))
    , callbacks_(std::move(callbacks))
{
}

bool MacMultiSelectRow::isSelected() const
{
    return selectedIds_.get().contains(itemId_);
}

void MacMultiSelectRow::handleClick(Qt::KeyboardModifiers modifiers) const
{
    QSet<QString> selection = selectedIds_.get();
    if (modifiers & Qt::ControlModifier) {
        if (!selection.remove(itemId_))
            selection.insert(itemId_);
        selectedIds_.set(selection);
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
    open();
}

void MacMultiSelectRow::selectRange(const QString& anchor) const
{
    const auto position = [this](const QString& id) {
        return std::find_if(allItems_.begin(), allItems_.end(), [&](const Entry& entry) { return entry.id == id; });
    };
    const auto from = position(anchor);
    const auto to = position(itemId_);
    if (from == allItems_.end() || to == allItems_.end()) {
        selectedIds_.set({itemId_});
        open();
        return;
    }
    QSet<QString> range;
    for (auto it = std::min(from, to); it <= std::max(from, to); ++it)
        range.insert(it->id);
    selectedIds_.set(range);
}

void MacMultiSelectRow::open() const
{
    if (callbacks_.onOpen)
        callbacks_.onOpen();
}

void MacMultiSelectRow::buildContextMenu(QMenu& menu) const
{
    const QSet<QString> selection = selectedIds_.get();
    if (selection.size() >= 2 && selection.contains(itemId_))
        buildSelectionMenu(menu, selection);
    else if (callbacks_.singleContextMenu)
        callbacks_.singleContextMenu(menu);
}

void MacMultiSelectRow::buildSelectionMenu(QMenu& menu, const QSet<QString>& selection) const
{
    const QString count = QString::number(selection.size());
    const bool allFavorite = std::all_of(allItems_.begin(), allItems_.end(),
        [&](const Entry& entry) { return !selection.contains(entry.id) || entry.isFavorite; });
    const MacMenuItemLabel favorite = allFavorite
        ? MacMenuItemLabel{QStringLiteral("Unfavorite ") + count + QStringLiteral(" Items"), QStringLiteral("star.slash")}
        : MacMenuItemLabel{QStringLiteral("Favorite ") + count + QStringLiteral(" Items"), QStringLiteral("star")};
    QAction* favoriteAction = favorite.addTo(menu);
    favoriteAction->setObjectName(QStringLiteral("multi-select-favorite"));
    QObject::connect(favoriteAction, &QAction::triggered, &menu, [selection, toggle = callbacks_.onToggleFavorite] {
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
    QAction* trash = MacMenuItemLabel{QStringLiteral("Trash ") + count + QStringLiteral(" Items"), QStringLiteral("trash"), true}.addTo(menu);
    trash->setObjectName(QStringLiteral("multi-select-trash"));
    QObject::connect(trash, &QAction::triggered, &menu, [confirm = callbacks_.onTrashConfirm] {
        if (confirm)
            confirm();
    });
}

void MacMultiSelectRow::paintCard(QPainter& painter, const QRectF& card, bool highlighted)
{
    QPainterPath shape;
    shape.addRoundedRect(card, selectionCornerRadius, selectionCornerRadius);
    painter.fillPath(shape, (highlighted ? highlightedFill() : plainFill()).current());
    if (highlighted)
        return;
    painter.setPen(QPen(selectionBorder().current(), 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = card.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, selectionCornerRadius - 0.5, selectionCornerRadius - 0.5);
}

} // namespace keldra
