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

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

namespace keldra {

BlockStack::BlockStack(BlockDocument document, QString markdown, std::function<void(const QString&)> onAsk,
                       std::optional<NotebookActions> actions, Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), markdown_(std::move(markdown)), onAsk_(std::move(onAsk)), actions_(std::move(actions)),
      pasteboard_(pasteboard ? *pasteboard : Pasteboard::general())
{
    setObjectName(QStringLiteral("blockStack"));
    dragSelection_ = new BlockDragSelection(this);
    dragSelection_->copy = [this] { dragSelection_->copySelectedBlocks(document_.blocks); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("blockStackScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    page_ = new QWidget;
    page_->setAutoFillBackground(false);
    column_ = new LazyColumn({[this](const QString& id, QWidget* parent) { return makeRow(id, parent); },
                              [this](QWidget* row, const QString& id) {
                                  if (const DocumentBlock* shown = block(id))
                                      static_cast<BlockRow*>(row)->setBlock(*shown);
                              }},
                             page_);
    column_->setObjectName(QStringLiteral("blockColumn"));
    // The rows carry the highlight's reach inside them, so the column gives up that much.
    const QMargins reach = BlockRow::highlightReach;
    column_->setContentsMargins(columnPadding.left() - reach.left(), columnPadding.top() - reach.top(),
                                columnPadding.right() - reach.right(), columnPadding.bottom() - reach.bottom());
    column_->setSpacing(blockSpacing - reach.top() - reach.bottom());
    column_->setHeader(makeHeader());
    scroll_->setWidget(page_);
    page_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_);

    connect(column_, &LazyColumn::rowPlaced, this,
            [this](const QString& id, const QRect& frame) { dragSelection_->frames.insert(id, QRectF(frame)); });
    connect(column_, &LazyColumn::rowRemoved, this, [this](const QString& id) { dragSelection_->frames.remove(id); });
    new BlockSelectionGestures(column_, dragSelection_);
    new BlockKeyMonitor(dragSelection_, this);

    bar_ = new BlockSelectionBar(
        0, [this] { dragSelection_->copy(); }, [this] { dragSelection_->setSelection({}); }, this);
    bar_->hide();
    connect(dragSelection_, &BlockDragSelection::selectionChanged, this, &BlockStack::showSelection);

    const QString shown = markdown_;
    markdown_.clear();
    setDocument(std::move(document), shown);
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
    auto* row = new BlockRow(shown ? *shown : DocumentBlock{blockId, DocumentBlock::Prose{}, QString()}, onAsk_,
                             dragSelection_->selection().selected.contains(blockId), true, actions_, pasteboard_, parent);
    return row;
}

const DocumentBlock* BlockStack::block(const QString& blockId) const
{
    const auto found = positions_.constFind(blockId);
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
    return static_cast<BlockRow*>(column_->row(blockId));
}

void BlockStack::setDocument(BlockDocument document, QString markdown)
{
    document_ = std::move(document);
    positions_.clear();
    for (std::size_t i = 0; i < document_.blocks.size(); ++i)
        positions_.insert(document_.blocks[i].id, int(i));
    const QStringList ids = blockIds();
    if (ids != dragSelection_->order)
        dragSelection_->order = ids;
    if (markdown != markdown_) {
        markdown_ = std::move(markdown);
        setCopied(false);
        BlockSelection kept = dragSelection_->selection();
        std::erase_if(kept.selected, [this](const QString& id) { return !positions_.contains(id); });
        if (kept.anchor && !positions_.contains(*kept.anchor))
            kept.anchor.reset();
        dragSelection_->setSelection(std::move(kept));
    }
    column_->setKeys(ids);
}

void BlockStack::showSelection()
{
    const std::set<QString>& selected = dragSelection_->selection().selected;
    for (const QString& id : column_->builtKeys())
        row(id)->setSelected(selected.contains(id));
    bar_->setCount(int(selected.size()));
    bar_->setVisible(!selected.empty());
    if (!selected.empty()) {
        placeBar();
        bar_->raise();
    }
}

bool BlockStack::eventFilter(QObject* watched, QEvent* event)
{
    const bool pageGrew = watched == page_ && event->type() == QEvent::LayoutRequest;
    const bool viewportResized = watched == scroll_->viewport() && event->type() == QEvent::Resize;
    if (pageGrew || viewportResized)
        fitPage();
    return QWidget::eventFilter(watched, event);
}

void BlockStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void BlockStack::fitPage()
{
    const QSize viewport = scroll_->viewport()->size();
    const int width = std::min(columnWidth, viewport.width());
    const int height = column_->sizeHint().height();
    column_->setGeometry((viewport.width() - width) / 2, 0, width, height);
    page_->resize(viewport.width(), std::max(height, viewport.height()));
}

void BlockStack::placeBar()
{
    const int width = std::min(columnWidth, this->width());
    const int barWidth = std::max(0, width - columnPadding.left() - columnPadding.right());
    bar_->setGeometry((this->width() - width) / 2 + columnPadding.left(), 8, barWidth, bar_->sizeHint().height());
}

} // namespace keldra
