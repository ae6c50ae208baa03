#pragma once

#include "notebooks/BlockDocument.h"
#include "notebooks/NotebookActions.h"
#include "notebooks/NotebookCellFrames.h"
#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookEditor.h"

#include <QMargins>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace keldra {

class LazyColumn;
class NotebookCellRowView;
class NotebookOutline;
class NotebookWindowMonitor;
class Pasteboard;

// The editable view of one notebook: its visible cells as rows in a lazily built column, the
// notebook's notice above them and, when the editor shows it, the outline of its headings on the
// left. Keys, clicks and outline choices become selection changes and editor commands; the selected
// cell is kept in view. It owns no notebook data: the pane hands it each new document and list of
// cells, and the rows are updated in place by cell id.
class NotebookStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int narrowWidth = 620;
    static constexpr int maximumColumnWidth = 940;
    static constexpr int selectionScrollMs = 120;
    static constexpr int jumpPauseMs = 50;
    static constexpr int jumpScrollMs = 150;

    NotebookStack(BlockDocument document, std::vector<NotebookCellRow> cells, NotebookEditor& editor,
                  std::function<void(QString)> onAsk, std::optional<NotebookActions> actions = std::nullopt,
                  Pasteboard* pasteboard = nullptr, QWidget* parent = nullptr);

    // A new snapshot of the notebook: cells in notebook order without the deleted ones.
    void setNotebook(BlockDocument document, std::vector<NotebookCellRow> cells);
    // Built rows draw their cells again with these actions.
    void setActions(std::optional<NotebookActions> actions);

    // The rules of the layout, by the width of the cell column.
    static int outlineWidth(double width);
    static QMargins columnPadding(double width);
    // The document's blocks by the cell they belong to: a block id's part before its first "#",
    // leading "#" characters skipped.
    static std::map<QString, std::vector<DocumentBlock>> blocksByCell(const BlockDocument& document);
    static QString cellKey(const QString& blockId);

    // Moves to an outline entry: selects its cell at the top, then scrolls to its heading.
    void jump(const OutlineEntry& entry);
    // From the window monitor: a double click at a point of the cell column; an Escape, true when used.
    void doubleClicked(QPointF point);
    bool escape();

    double columnWidth() const { return width_; }
    bool jumping() const { return jumping_; }
    const NotebookCellFrames& cellFrames() const { return cellFrames_; }
    LazyColumn* column() const { return column_; }
    NotebookOutline* outline() const { return outline_; }
    // The row shown for the cell; none while it is folded away or not yet built.
    NotebookCellRowView* row(const QString& cellId) const;
    const std::vector<NotebookEditor::VisibleCell>& visibleEntries() const { return visible_; }
    std::vector<NotebookCellRow> visibleCells() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void perform(NotebookCommand command);
    std::optional<NotebookKeyCommand> keyCommand(const QKeyEvent& event) const;
    // The cell's rendered blocks; none for a cell the document does not show.
    std::vector<DocumentBlock> blocksOf(const QString& cellId) const;
    QWidget* makeRow(const QString& cellId, QWidget* parent);
    void refreshRows(bool contentChanged);
    void refreshMarks();
    void refreshHeader();
    void refreshOutline();
    void widthChanged(int width);
    void selectionChanged();
    void editingChanged();
    void finishJump(const QString& cellId, const QString& anchor);

    BlockDocument document_;
    std::vector<NotebookCellRow> cells_;
    NotebookEditor& editor_;
    std::function<void(QString)> onAsk_;
    std::optional<NotebookActions> actions_;
    Pasteboard& pasteboard_;
    double width_ = 800;
    bool jumping_ = false;
    NotebookCellFrames cellFrames_;
    std::map<QString, std::vector<DocumentBlock>> blocksByCell_;
    std::vector<NotebookEditor::VisibleCell> visible_;
    std::vector<OutlineEntry> outlineEntries_;
    QHBoxLayout* layout_ = nullptr;
    NotebookOutline* outline_ = nullptr;
    QWidget* divider_ = nullptr;
    LazyColumn* column_ = nullptr;
    NotebookWindowMonitor* monitor_ = nullptr;
};

} // namespace keldra
