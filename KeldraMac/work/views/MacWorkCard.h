#pragma once

#include "app/MacContainerOrigin.h"
#include "work/WorkActions.h"
#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QMenu;

namespace keldra {

class AppState;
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
    // Shows the star of the root asset; a click calls back and the card follows the model.
    void setOnToggleFavorite(std::function<void()> onToggleFavorite);
    QAbstractButton* star() const { return star_; }
    QAbstractButton* disclosure() const { return disclosure_; }
    // The buttons of the child documents, shown while expanded.
    const std::vector<QAbstractButton*>& documentRows() const { return documentRows_; }
    // The title the card shows.
    static QString title(const WorkListItem& item);

signals:
    // A context menu, filled and about to show; tests read it here.
    void menuShown(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColors();
    QWidget* makeHead();
    void addDocuments(QVBoxLayout& column);
    void showMenu(const WorkTarget& target, const QPoint& at);

    WorkListItem item_;
    bool isSelected_;
    bool isExpanded_;
    std::function<void()> onToggle_;
    Open onOpen_;
    Menu menu_;
    QLabel* title_;
    QLabel* detail_;
    QLabel* kind_ = nullptr;
    QLabel* thread_ = nullptr;
    QLabel* secondary_ = nullptr;
    QHBoxLayout* head_ = nullptr;
    QAbstractButton* star_ = nullptr;
    QAbstractButton* disclosure_ = nullptr;
    std::vector<QAbstractButton*> documentRows_;
};

// The menu of a work target: one item per action it offers, in the fixed order. Archive and Move
// to Trash only ask through the state; the rest act at once.
namespace MacWorkMenuItems {
// None while the services are missing: then the items that need them do nothing.
using Actions = std::function<std::optional<WorkActions>()>;
struct Context {
    // The window's navigation, for the open items; without it they do nothing.
    AppState* appState = nullptr;
    // Where the menu lives, passed on by Open Plan.
    MacContainerOrigin origin = MacContainerOrigin::workList();
    Actions actions;
};
void fill(QMenu& menu, const WorkTarget& target, MacWorkMenuState& state, const Context& context);
}

} // namespace keldra
