#pragma once

#include "app/MacContainerOrigin.h"
#include "work/WorkActions.h"
#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;
class QMenu;

namespace keldra {

class AppState;
class MacWorkChildRow;
class MacWorkDocumentsDisclosure;
class MacWorkMenuState;
class MacWorkRow;

// One work item as a card: its head row, and its documents behind a disclosure. A click on the
// head row or a document opens it; the menu acts on it. The screen decides what each does.
class MacWorkCard : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const WorkTarget&)>;
    // Fills the context menu for a target.
    using Menu = std::function<void(QMenu&, const WorkTarget&)>;

    // The app state, when given, marks the document its active tab shows. Without onToggleFavorite
    // the star is not offered.
    MacWorkCard(const AppState* appState, WorkListItem item, bool isSelected, bool isExpanded,
                std::function<void()> onToggle, std::function<void()> onToggleFavorite, Open onOpen, Menu menu,
                QWidget* parent = nullptr);

    const WorkListItem& item() const { return item_; }
    MacWorkRow* row() const { return row_; }
    // None for a row without documents.
    MacWorkDocumentsDisclosure* disclosure() const { return disclosure_; }
    // The rows of the documents, shown while expanded.
    const std::vector<MacWorkChildRow*>& documentRows() const { return documentRows_; }
    // The block that holds the document rows; none while collapsed.
    QWidget* documents() const { return documents_; }
    // A card made by a toggle of its disclosure: the chevron turns from where it stood and the
    // documents grow in, or shrink away, ease-in-out over 0.15 s.
    void foldFromPreviousState();
    // The item id the active tab shows when it is of the write section; the transcript while the
    // recording tab is the active one.
    static std::optional<QString> openDocumentId(const AppState& appState);

signals:
    // A context menu, filled and about to show; tests read it here.
    void menuShown(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The document rows in a block of their own under the disclosure.
    QWidget* makeDocuments(const std::optional<QString>& openId);
    // A click opens the target and the context menu is its menu.
    void actOn(QAbstractButton& button, const WorkTarget& target);
    void showMenu(const WorkTarget& target, const QPoint& at);

    WorkListItem item_;
    bool isSelected_;
    Open onOpen_;
    Menu menu_;
    MacWorkRow* row_;
    const AppState* appState_;
    QVBoxLayout* column_;
    MacWorkDocumentsDisclosure* disclosure_ = nullptr;
    QWidget* documents_ = nullptr;
    std::vector<MacWorkChildRow*> documentRows_;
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
