#pragma once

#include "api/models/MacMultiSelectable.h"
#include "api/models/WorkspaceItem.h"
#include "ui/Binding.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QPainter;
class QRectF;

namespace keldra {

// The selection rules of one row of a list whose rows can be selected together: a click with
// Control toggles the row, Shift selects a range from the anchor, a plain click clears the
// selection and opens the row; a secondary click offers the screen's own menu for the row, or a
// shared menu for a selection of two or more. Lists that paint their rows build one per event;
// MacMultiSelectRowModifier wraps one in a widget. The selection belongs to the screen; every
// effect is a callback into it.
class MacMultiSelectRow {
public:
    // What a row needs of each item of the list.
    struct Entry {
        QString id;
        bool isFavorite = false;
    };

    struct Callbacks {
        std::function<void()> onOpen;
        std::function<void(QString)> onToggleFavorite;
        std::function<void(QString, std::optional<QString>)> onSetWorkspace;
        std::function<void()> onTrashConfirm;
        // Fills the context menu for this one item.
        std::function<void(QMenu&)> singleContextMenu;
    };

    MacMultiSelectRow(QString itemId, Binding<QSet<QString>> selectedIds, std::vector<Entry> allItems,
                      std::optional<QString> currentId, std::vector<WorkspaceItem> workspaces, Callbacks callbacks);

    template <MacMultiSelectable Item>
    static std::vector<Entry> entries(const std::vector<Item>& items)
    {
        std::vector<Entry> result;
        result.reserve(items.size());
        for (const Item& item : items)
            result.push_back({item.id, item.isFavorite});
        return result;
    }

    const QString& itemId() const { return itemId_; }
    const std::optional<QString>& currentId() const { return currentId_; }
    void setCurrentId(std::optional<QString> currentId) { currentId_ = std::move(currentId); }
    void setAllItems(std::vector<Entry> allItems) { allItems_ = std::move(allItems); }

    bool isSelected() const;
    bool isCurrent() const { return currentId_ == itemId_; }
    bool isHighlighted() const { return isSelected() || isCurrent(); }

    // Applies the click rules for a click with these modifier keys held.
    void handleClick(Qt::KeyboardModifiers modifiers) const;
    // Fills the context menu that a secondary click shows.
    void buildContextMenu(QMenu& menu) const;

    // The row's card: the highlighted fill, or the plain fill with a thin border.
    static void paintCard(QPainter& painter, const QRectF& card, bool highlighted);
    // The room between the card's edge and the row's content.
    static constexpr int padding = 12;

private:
    void selectRange(const QString& anchor) const;
    void open() const;
    void buildSelectionMenu(QMenu& menu, const QSet<QString>& selection) const;

    QString itemId_;
    Binding<QSet<QString>> selectedIds_;
    std::vector<Entry> allItems_;
    std::optional<QString> currentId_;
    std::vector<WorkspaceItem> workspaces_;
    Callbacks callbacks_;
};

} // namespace keldra
