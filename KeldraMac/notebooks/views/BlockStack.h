#pragma once

#include "notebooks/BlockDocument.h"
#include "notebooks/NotebookActions.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace keldra {

class BlockDragSelection;
class BlockRow;
class BlockSelectionBar;
class LazyColumn;
class Pasteboard;

// A document's blocks as a scrolling column at most 860 points wide, centred: a button that copies
// the whole document, one row per block (built only near the visible part), whole-block selection
// by dragging, Shift-click and keys, and the selection bar floating at the top while blocks are
// selected. Notebook actions, when given, reach every block's content.
class BlockStack : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 860;
    static constexpr QMargins columnPadding{24, 16, 24, 16};
    static constexpr int blockSpacing = 16;

    BlockStack(BlockDocument document, QString markdown, std::function<void(QString)> onAsk,
               std::optional<NotebookActions> actions = std::nullopt, Pasteboard* pasteboard = nullptr,
               QWidget* parent = nullptr);

    // A new document and its Markdown: rows of blocks that stay are updated in place; a new
    // Markdown ends the "Copied" feedback and drops selected blocks that are gone.
    void setDocument(BlockDocument document, QString markdown);
    // Built rows draw their blocks again with these actions.
    void setActions(std::optional<NotebookActions> actions);
    const BlockDocument& document() const { return document_; }
    const QString& markdown() const { return markdown_; }

    BlockDragSelection& dragSelection() const { return *dragSelection_; }
    // The scrolling column; block frames and pointer positions are in its column() widget.
    LazyColumn* column() const { return column_; }
    QToolButton* copyButton() const { return copyButton_; }
    BlockSelectionBar* selectionBar() const { return bar_; }
    bool copied() const { return copied_; }
    // The built row of a block; none when it is not built.
    BlockRow* row(const QString& blockId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    BlockRow* makeRow(const QString& blockId, QWidget* parent);
    const DocumentBlock* block(const QString& blockId) const;
    QStringList blockIds() const;
    void setCopied(bool copied);
    void showSelection();
    void placeBar();

    BlockDocument document_;
    QString markdown_;
    std::function<void(QString)> onAsk_;
    std::optional<NotebookActions> actions_;
    Pasteboard& pasteboard_;
    QHash<QString, int> positions_;
    bool copied_ = false;
    BlockDragSelection* dragSelection_ = nullptr;
    LazyColumn* column_ = nullptr;
    QToolButton* copyButton_ = nullptr;
    BlockSelectionBar* bar_ = nullptr;
};

} // namespace keldra
