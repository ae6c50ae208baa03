#pragma once

#include "api/models/MacMultiSelectable.h"
#include "api/models/WorkspaceItem.h"
#include "ui/Binding.h"
#include "ui/MacMultiSelectRow.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace keldra {

// One row of a list whose rows can be selected together, as a widget: it draws the row's card
// around the screen's content and applies MacMultiSelectRow's click and menu rules to its own
// clicks.
class MacMultiSelectRowModifier : public QWidget {
    Q_OBJECT

public:
    using Entry = MacMultiSelectRow::Entry;
    using Callbacks = MacMultiSelectRow::Callbacks;

    template <MacMultiSelectable Item>
    MacMultiSelectRowModifier(QWidget* content, const Item& item, Binding<QSet<QString>> selectedIds,
                              const std::vector<Item>& allItems, std::optional<QString> currentId,
                              std::vector<WorkspaceItem> workspaces, Callbacks callbacks, QWidget* parent = nullptr)
        : MacMultiSelectRowModifier(content, item.id, std::move(selectedIds), MacMultiSelectRow::entries(allItems),
              std::move(currentId), std::move(workspaces), std::move(callbacks), parent)
    {
    }

    MacMultiSelectRowModifier(QWidget* content, QString itemId, Binding<QSet<QString>> selectedIds,
                              std::vector<Entry> allItems, std::optional<QString> currentId,
                              std::vector<WorkspaceItem> workspaces, Callbacks callbacks, QWidget* parent = nullptr);

    template <MacMultiSelectable Item>
    static std::vector<Entry> entries(const std::vector<Item>& items)
    {
        return MacMultiSelectRow::entries(items);
    }

    const QString& itemId() const { return row_.itemId(); }
    void setCurrentId(std::optional<QString> currentId);
    void setAllItems(std::vector<Entry> allItems) { row_.setAllItems(std::move(allItems)); }
    bool isSelected() const { return row_.isSelected(); }
    bool isCurrent() const { return row_.isCurrent(); }
    bool isHighlighted() const { return row_.isHighlighted(); }

    // Applies the click rules for a click with these modifier keys held.
    void handleClick(Qt::KeyboardModifiers modifiers);
    // Fills the context menu that a secondary click shows.
    void buildContextMenu(QMenu& menu) const { row_.buildContextMenu(menu); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MacMultiSelectRow row_;
    bool pressed_ = false;
};

} // namespace keldra
