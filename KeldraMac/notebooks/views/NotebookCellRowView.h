#pragma once

#include "notebooks/DocumentBlock.h"
#include "notebooks/NotebookActions.h"
#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookCommand.h"
#include "notebooks/views/CellTextView.h"
#include "notebooks/views/CodeTextView.h"
#include "ui/RoundedFill.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class NotebookEditor;
class NotebookRunButton;
class Pasteboard;

// One cell of the notebook stack: a gutter with the run state or a fold control, a selection bar, and
// the cell's rendered blocks or, while it is edited, a text view over its draft. A toolbar shows while
// the pointer is over the row or the cell is edited, and a context menu offers the same commands.
// The row changes nothing itself: selection and editing go to the editor, commands to the stack, and
// folding of outputs and runs to the notebook's actions. Each command control first selects the row's
// cell, so a menu on a cell that is not selected acts on that cell. The row is updated in place, so an
// edited cell keeps its text view, caret and undo history across new snapshots.
class NotebookCellRowView : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        NotebookCellRow cell;
        std::vector<DocumentBlock> blocks;
        bool selected = false;
        bool editing = false;
        // Cells folded away under this one.
        int hidden = 0;
    };

    NotebookCellRowView(Shown shown, NotebookEditor& editor, std::function<void(QString)> onAsk,
                        std::function<void(NotebookCommand)> onCommand, std::optional<NotebookActions> actions,
                        Pasteboard& pasteboard, QWidget* parent = nullptr);
    ~NotebookCellRowView() override;

    // A new snapshot of the cell: what it shows is rebuilt, but an edited cell's text view stays.
    void setContent(NotebookCellRow cell, std::vector<DocumentBlock> blocks, int hidden);
    void setMarks(bool selected, bool editing);
    // Draws the cell again with these actions; an edited cell keeps its text view.
    void setActions(std::optional<NotebookActions> actions);

    const NotebookCellRow& cell() const { return shown_.cell; }
    bool selected() const { return shown_.selected; }
    bool editing() const { return shown_.editing; }
    bool hovering() const { return hovering_; }
    bool copied() const { return copied_; }
    // The first block when it is the cell's executable code.
    const CodeCellBlock* codeBlock() const;
    bool canRun() const;
    QWidget* toolbar() const { return toolbar_; }
    // The context menu as a right-click shows it, for the row's state now.
    QMenu* contextMenu();
    // The view of one rendered block, by the block's id; none when it is not shown.
    QWidget* blockView(const QString& blockId) const;
    // The text view of the edited cell; none while the cell is not edited.
    CellTextView* textView() const { return textView_; }

    // Selects the row's cell, clears a pending delete and sends the command.
    void send(NotebookCommand command);
    // Selects the row's cell and starts editing it.
    void selectAndEdit();

    static QString foldedText(int hidden);
    // How far the toolbar reaches above the row's top edge.
    static constexpr int toolbarRise = 14;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addTool(const QString& symbol, const QString& help, const QString& objectName,
                         std::function<void()> action);
    void buildToolbar();
    QWidget* toolbarHost();
    void refreshToolbar();
    void placeToolbar();
    void pointerLeft();
    void menuClosed();
    void watchPointer(bool watch);
    void rebuildGutter();
    void rebuildContent();
    void rebuildBadge();
    CodeTextView textValue() const;
    QWidget* makeTextView();
    void rebuildEditedOutputs(QVBoxLayout& layout);
    QWidget* makeRenderedContent();
    bool updateRenderedContent();
    QWidget* makeHiddenButton();
    QWidget* makeEmptyText();
    void fillMenu(QMenu& menu);
    void addCollapseItem(QMenu& menu);
    void copySource();
    void watchClicks(QWidget* content);
    void clicked(int count);
    void refreshAccessibleName();

    Shown shown_;
    NotebookEditor& editor_;
    std::function<void(QString)> onAsk_;
    std::function<void(NotebookCommand)> onCommand_;
    std::optional<NotebookActions> actions_;
    Pasteboard& pasteboard_;
    bool hovering_ = false;
    QObject* pointerWatch_ = nullptr;
    bool copied_ = false;
    RoundedFill* bar_ = nullptr;
    QWidget* gutter_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QWidget> badge_;
    QPointer<CellTextView> textView_;
    QPointer<QWidget> editedOutputs_;
    std::vector<std::pair<QString, QPointer<QWidget>>> blockViews_;
    // A plain widget pointer: the row's filter sees the toolbar's own teardown events.
    QPointer<QWidget> toolbar_;
    QToolButton* doneTool_ = nullptr;
    QToolButton* editTool_ = nullptr;
    QToolButton* copyTool_ = nullptr;
    NotebookRunButton* runTool_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace keldra
