#pragma once

#include "api/models/MacMultiSelectable.h"
#include "api/models/WorkspaceItem.h"
#include "ui/Binding.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace keldra {

// One row of a list whose rows can be selected together: it draws the row's card around the
// screen's content, turns clicks into selection (Control toggles a row, Shift selects a range from
// the anchor, a plain click clears the selection and opens the row) and offers either the screen's
// own menu for the row or a shared menu for a selection of two or more. The selection belongs to
// the screen; every effect is a callback into it.
class MacMultiSelectRowModifier : public QWidget {
    Q_OBJECT

public:
    // What a row needs of each item of the list.
    struct Entry {
        QString id;
        bool isFavorite = false;
    };

    struct Callbacks {
        std::function<void()> onOpen;
        std::function<void(const QString&)> onToggleFavorite;
        std::function<void(const QString&, const std::optional<QString>&)> onSetWorkspace;
        std::function<void()> onTrashConfirm;
        // Fills the context menu for this one item.
        std::function<void(QMenu&)> singleContextMenu;
    };

    template <MacMultiSelectable Item>
    MacMultiSelectRowModifier(QWidget* content, const Item& item, Binding<QSet<QString>> selectedIds,
                              const std::vector<Item>& allItems, std::optional<QString> currentId,
                              std::vector<WorkspaceItem> workspaces, Callbacks callbacks, QWidget* parent = nullptr)
        : MacMultiSelectRowModifier(content, item.id, std::move(selectedIds), entries(allItems), std::move(currentId),
              std::move(workspaces), std::move(callbacks), parent)
    {
    }

    MacMultiSelectRowModifier(QWidget* content, QString itemId, Binding<QSet<QString>> selectedIds,
                              std::vector<Entry> allItems, std::optional<QString> currentId,
                              std::vector<WorkspaceItem> workspaces, Callbacks callbacks, QWidget* parent = nullptr);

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
    void setCurrentId(std::optional<QString> currentId);
    void setAllItems(std::vector<Entry> allItems);

    bool isSelected() const;
    bool isCurrent() const { return currentId_ == itemId_; }
    bool isHighlighted() const { return isSelected() || isCurrent(); }

    // Applies the click rules for a click with these modifier keys held.
    void handleClick(Qt::KeyboardModifiers modifiers);
    // Fills the context menu that a secondary click shows.
    void buildContextMenu(QMenu& menu) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void selectRange(const QString& anchor);
    void buildSelectionMenu(QMenu& menu, const QSet<QString>& selection) const;

    QString itemId_;
    Binding<QSet<QString>> selectedIds_;
    std::vector<Entry> allItems_;
    std::optional<QString> currentId_;
    std::vector<WorkspaceItem> workspaces_;
    Callbacks callbacks_;
    bool pressed_ = false;
};

} // namespace keldra
