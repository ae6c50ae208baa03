/*
 * Joins a lazily built column of rows, a selection model, its pointer and key handlers and a
 * floating bar. setDocument stores the blocks, indexes them by id and gives the ids to the column,
 * which calls makeRow for the rows it wants. Row frames flow from the column to the selection, and
 * selection changes return through showSelection to the built rows and the bar. The pasteboard is
 * held by reference, so it must outlive the stack.
 */
#include "notebooks/views/BlockStack.h"

#include "notebooks/BlockDragSelection.h"
#include "notebooks/views/BlockKeyMonitor.h"
#include "notebooks/views/BlockRow.h"
#include "notebooks/views/BlockSelectionBar.h"
#include "notebooks/views/BlockSelectionGestures.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LazyColumn.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QToolButton>

namespace keldra {

BlockStack::BlockStack(BlockDocument document, QString markdown, std::function<void(QString)> onAsk,
                       std::optional<NotebookActions> actions, Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), onAsk_(std::move(onAsk)), actions_(std::move(actions)),
      pasteboard_(pasteboard ? *pasteboard : Pasteboard::general())
{
    setObjectName(QStringLiteral("blockStack"));
    dragSelection_ = new BlockDragSelection(this);
    // The blocks are read when the copy is made, so it takes those of the current document. The
    // bar's copy button runs this same function.
    dragSelection_->copy = [this] { dragSelection_->copySelectedBlocks(document_.blocks); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    column_ = new LazyColumn([this](const QString& id, QWidget* parent) { return makeRow(id, parent); }, this);
    column_->setObjectName(QStringLiteral("blockStackScroll"));
    column_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rows carry the highlight's reach inside them, so the column gives up that much.
    const QMargins reach = BlockRow::highlightReach;
    // 24 and 16 less the reach of 6 and 4 give margins of 18 and 12; the reach inside each row
    // brings its content back to 24 and 16.
    column_->setColumnMargins(columnPadding - reach);
    // 16 - 4 - 4 leaves 8 between row frames, while their contents stay 16 apart.
    column_->setSpacing(blockSpacing - reach.top() - reach.bottom());
    column_->setMaximumColumnWidth(columnWidth);
    column_->setHeader(makeHeader());
    layout->addWidget(column_);

    connect(column_, &LazyColumn::rowFrameChanged, this,
            [this](const QString& id, const QRect& frame) { dragSelection_->frames.insert(id, QRectF(frame)); });
    connect(column_, &LazyColumn::rowRemoved, this, [this](const QString& id) { dragSelection_->frames.remove(id); });
    // Its QObject parent is the column widget it watches, which deletes it, so no pointer is kept.
    new BlockSelectionGestures(column_->column(), dragSelection_);
    new BlockKeyMonitor(dragSelection_, this);

    bar_ = new BlockSelectionBar([this] { dragSelection_->copy(); }, [this] { dragSelection_->setSelection({}); }, this);
    bar_->hide();
    connect(dragSelection_, &BlockDragSelection::selectionChanged, this, &BlockStack::showSelection);

    // Comes last because it uses the column and the copy button and, through selectionChanged, can
    // reach the bar.
    setDocument(std::move(document), std::move(markdown));
}

QWidget* BlockStack::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    copyButton_ = new QToolButton(header);
    copyButton_->setObjectName(QStringLiteral("copyDocument"));
    copyButton_->setAutoRaise(true);
    copyButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copyButton_->setFont(Fonts::system(12));
    copyButton_->setToolTip(tr("Copy the whole document as Markdown"));
    PaletteWidgets::followTextColour(*copyButton_, Palette::secondaryLabel);
    connect(copyButton_, &QToolButton::clicked, this, [this] {
        pasteboard_.setContents(PasteboardContents{markdown_, std::nullopt});
        setCopied(true);
    });
    // The icon's colour is read when the icon is made, so a change of appearance makes it again;
    // passing copied_ leaves the state as it was.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { setCopied(copied_); });
    row->addWidget(copyButton_);
    setCopied(false);
    return header;
}

void BlockStack::setCopied(bool copied)
{
    copied_ = copied;
    copyButton_->setText(copied_ ? tr("Copied") : tr("Copy as Markdown"));
    copyButton_->setIcon(Symbols::icon(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 12,
                                       Palette::secondaryLabel()));
}

BlockRow* BlockStack::makeRow(const QString& blockId, QWidget* parent)
{
    const DocumentBlock* shown = block(blockId);
    // An id without a block still yields a row, with an empty prose block. The selection is looked
    // up here so that a row built after its block was selected starts highlighted.
    auto* row = new BlockRow(shown ? *shown : DocumentBlock{blockId, DocumentBlock::Prose{}, QString()}, onAsk_,
                             dragSelection_->selection().selected.contains(blockId), true, actions_, pasteboard_, parent);
    return row;
}

const DocumentBlock* BlockStack::block(const QString& blockId) const
{
    const auto found = positions_.constFind(blockId);
    // The pointer leads into document_.blocks and is good only until setDocument replaces the
    // document.
    return found == positions_.cend() ? nullptr : &document_.blocks[std::size_t(*found)];
}

QStringList BlockStack::blockIds() const
{
    QStringList ids;
    ids.reserve(qsizetype(document_.blocks.size()));
    for (const DocumentBlock& each : document_.blocks)
        ids << each.id;
    return ids;
}

BlockRow* BlockStack::row(const QString& blockId) const
{
    // The cast holds because the column's row factory, makeRow, returns only BlockRow objects.
    return static_cast<BlockRow*>(column_->row(blockId));
}

void BlockStack::setDocument(BlockDocument document, QString markdown)
{
    document_ = std::move(document);
    positions_.clear();
    for (std::size_t i = 0; i < document_.blocks.size(); ++i)
        positions_.insert(document_.blocks[i].id, int(i));
    const QStringList ids = blockIds();
    dragSelection_->order = ids;
    if (markdown != markdown_) {
        markdown_ = std::move(markdown);
        setCopied(false);
        // With a, b and c selected and a new document of a and c, b is dropped, and the anchor too
        // if it was b. This needs positions_ to describe the new document already.
        BlockSelection kept = dragSelection_->selection();
        std::erase_if(kept.selected, [this](const QString& id) { return !positions_.contains(id); });
        if (kept.anchor && !positions_.contains(*kept.anchor))
            kept.anchor.reset();
        dragSelection_->setSelection(std::move(kept));
    }
    column_->setKeys(ids);
    // Rows that stay still show their old block. Every id here comes from document_, so block(id)
    // is not null.
    for (const QString& id : ids)
        if (BlockRow* built = row(id))
            built->setBlock(*block(id));
}

void BlockStack::setActions(std::optional<NotebookActions> actions)
{
    actions_ = std::move(actions);
    // Rows built later get the actions from actions_ in makeRow.
    for (const QString& id : column_->keys())
        if (BlockRow* built = row(id))
            built->setActions(actions_);
}

void BlockStack::showSelection()
{
    const std::set<QString>& selected = dragSelection_->selection().selected;
    for (const QString& id : column_->keys())
        if (BlockRow* built = row(id))
            built->setSelected(selected.contains(id));
    // The bar gets a count of 0 as well, which ends its "Copied" state before the next selection
    // shows it again.
    bar_->setCount(int(selected.size()));
    bar_->setVisible(!selected.empty());
    if (!selected.empty()) {
        placeBar();
        bar_->raise();
    }
}

void BlockStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void BlockStack::placeBar()
{
    // A stack 1000 wide gives a column of 860 and a bar of 812 starting at 94, that is 70 + 24. A
    // stack 40 wide would give -8, which is raised to 0.
    const int width = std::min(columnWidth, this->width());
    const int barWidth = std::max(0, width - columnPadding.left() - columnPadding.right());
    bar_->setGeometry((this->width() - width) / 2 + columnPadding.left(), 8, barWidth, bar_->sizeHint().height());
}

} // namespace keldra
