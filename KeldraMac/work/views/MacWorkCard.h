#pragma once

#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace keldra {

class MacWorkMenuState;

// One work item as a card: the plan or document title, what the item holds, and the menu of the
// item. Clicking the card opens the item; the menu acts on it.
class MacWorkCard : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const WorkTarget&)>;
    // Fills the context menu for a target.
    using Menu = std::function<void(QMenu&, const WorkTarget&)>;

    MacWorkCard(WorkListItem item, bool isSelected, bool isExpanded, std::function<void()> onToggle, Open onOpen,
                Menu menu, QWidget* parent = nullptr);

    const WorkListItem& item() const { return item_; }
    // The title the card shows.
    static QString title(const WorkListItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColors();

    WorkListItem item_;
    bool isSelected_;
    bool isExpanded_;
    std::function<void()> onToggle_;
    Open onOpen_;
    Menu menu_;
    QLabel* title_;
    QLabel* detail_;
};

// The menu of a work target. The open entry is all the work list offers so far.
namespace MacWorkMenuItems {
void fill(QMenu& menu, const WorkTarget& target, MacWorkMenuState& state, const MacWorkCard::Open& open);
}

} // namespace keldra
