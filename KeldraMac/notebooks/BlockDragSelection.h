#pragma once

#include "notebooks/BlockSelection.h"
#include "notebooks/DocumentBlock.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace keldra {

// Whole-block selection of a block stack, apart from text selection inside the blocks: a drag
// across blocks selects the run between them, Shift-click extends from the anchor, a plain click
// or Escape clears, Ctrl+A selects every block and Ctrl+C copies them. Positions are vertical, in
// the stack's block coordinates. Main thread only; only the selection notifies.
class BlockDragSelection : public QObject {
    Q_OBJECT

public:
    explicit BlockDragSelection(QObject* parent = nullptr);

    const BlockSelection& selection() const { return selection_; }
    void setSelection(BlockSelection selection);

    // Each built row's frame, kept by the rows; rows that are not built have none.
    QHash<QString, QRectF> frames;
    // The document's block ids in document order.
    QStringList order;
    // Copies the selected blocks; the stack sets it for its current document.
    std::function<void()> copy = [] {};

    // The block at or nearest to a vertical position among the built rows.
    std::optional<QString> blockId(qreal y) const;
    void dragChanged(qreal startY, qreal currentY);
    void dragEnded();
    void click(qreal y, bool extending);

    // Whether a key press would be taken rather than passed on to the rest of the window.
    bool takes(int key, Qt::KeyboardModifiers modifiers) const;
    // Acts on a key press; true when it passes on.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // Puts the selected blocks' sources on the clipboard as Markdown and as RTF, in document order;
    // leaves the clipboard alone when none of them exists.
    void copySelectedBlocks(const std::vector<DocumentBlock>& blocks) const;

signals:
    void selectionChanged();

private:
    enum class KeyAction { pass, copy, selectAll, clear };
    KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers) const;
    void clear();

    BlockSelection selection_;
    std::optional<QString> dragStart_;
    bool crossed_ = false;
};

} // namespace keldra
