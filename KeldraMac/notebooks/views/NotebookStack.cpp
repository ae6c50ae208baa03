/*
 * Shows one notebook as a column of cell rows and turns keys, double clicks and outline choices
 * into changes on the shared NotebookEditor. Data comes in through the constructor or setNotebook,
 * is cut down to the unfolded cells in refreshRows, and reaches a row through makeRow when the
 * column builds it, or through setContent once it exists. Control runs in a loop: input handlers
 * change the editor, its signals come back, and the refresh methods redraw marks, rows, header or
 * outline. Selection, editing, folding and the notice therefore live in the editor, while the
 * members here hold the latest snapshot and what is derived from it.
 */
#include "notebooks/views/NotebookStack.h"

#include "notebooks/views/NoticeBar.h"
#include "notebooks/views/NotebookCellRowView.h"
#include "notebooks/views/NotebookOutline.h"
#include "notebooks/views/NotebookWindowMonitor.h"
#include "platform/Pasteboard.h"
#include "ui/LazyColumn.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int wideOutlineWidth = 190;

// The key's name in the cell list's key map; none for keys the map never names.
std::optional<QString> notebookStackKeyName(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        return QStringLiteral("up");
    case Qt::Key_Down:
        return QStringLiteral("down");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("return");
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_D:
    case Qt::Key_J:
    case Qt::Key_K:
        // Letter key codes equal the capital's character code, so Key_J (0x4A) becomes "J" and
        // then "j", with or without Shift; keyCommand passes Shift separately.
        return QString(QChar(event.key())).toLower();
    default:
        return std::nullopt;
    }
}

// Commands after which the stack itself takes the focus, so that the next key press reaches
// keyPressEvent instead of staying with the row.
bool returnsFocus(NotebookCommand command)
{
    return command == NotebookCommand::leave || command == NotebookCommand::runAndNext ||
           command == NotebookCommand::run;
}

} // namespace

// The editor and the pasteboard are held by reference and must outlive the stack; a null
// pasteboard selects the general one. The column is made before the monitor, which becomes a child
// of its inner widget, and before the refreshes that fill it.
NotebookStack::NotebookStack(BlockDocument document, std::vector<NotebookCellRow> cells, NotebookEditor& editor,
                             std::function<void(QString)> onAsk, std::optional<NotebookActions> actions,
                             Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), cells_(std::move(cells)), editor_(editor),
      onAsk_(std::move(onAsk)), actions_(std::move(actions)),
      pasteboard_(pasteboard ? *pasteboard : Pasteboard::general())
{
    setObjectName(QStringLiteral("notebookStack"));
    setFocusPolicy(Qt::StrongFocus);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    column_ = new LazyColumn([this](const QString& cellId, QWidget* parent) { return makeRow(cellId, parent); }, this);
    column_->setObjectName(QStringLiteral("notebookCells"));
    column_->setSpacing(12);
    column_->setMaximumColumnWidth(maximumColumnWidth);
    // Until the column reports a viewport width, the layout rests on the initial width_ of 800,
    // which gives the wide margins.
    column_->setColumnMargins(columnPadding(width_));
    layout_->addWidget(column_, 1);
    monitor_ = new NotebookWindowMonitor(column_->column(), [this](QPointF point) { doubleClicked(point); },
                                         [this] { return escape(); });
    connect(column_, &LazyColumn::rowFrameChanged, this,
            [this](const QString& cellId, const QRect& frame) { cellFrames_.setFrame(cellId, QRectF(frame)); });
    // Without this, the old frame of a folded or deleted cell could still answer a double click in
    // doubleClicked.
    connect(column_, &LazyColumn::rowRemoved, this, [this](const QString& cellId) { cellFrames_.remove(cellId); });
    connect(column_, &LazyColumn::viewportWidthChanged, this, &NotebookStack::widthChanged);
    connect(&editor_, &NotebookEditor::selectionChanged, this, &NotebookStack::selectionChanged);
    connect(&editor_, &NotebookEditor::editingChanged, this, &NotebookStack::editingChanged);
    // Folding alters which cells show but not their blocks, so rows whose entry stays equal can be
    // left alone.
    connect(&editor_, &NotebookEditor::foldedChanged, this, [this] { refreshRows(false); });
    connect(&editor_, &NotebookEditor::noticeChanged, this, &NotebookStack::refreshHeader);
    connect(&editor_, &NotebookEditor::showsOutlineChanged, this, &NotebookStack::refreshOutline);
    // Filled before the rows, since both makeRow and setContent are given their blocks from this
    // map.
    blocksByCell_ = blocksByCell(document_);
    refreshRows(false);
    refreshHeader();
    refreshOutline();
}

void NotebookStack::setNotebook(BlockDocument document, std::vector<NotebookCellRow> cells)
{
    // Compared before the moves below overwrite the old list.
    const bool cellsChanged = cells != cells_;
    document_ = std::move(document);
    cells_ = std::move(cells);
    blocksByCell_ = blocksByCell(document_);
    // Rows get their content again even when the cell list is equal, because the document's blocks
    // may still differ.
    refreshRows(true);
    refreshHeader();
    refreshOutline();
    // While the stack is hidden this is left to showEvent, which reconciles with whatever cells
    // are held by then.
    if (cellsChanged && isVisible())
        editor_.reconcile(cells_);
}

int NotebookStack::outlineWidth(double width)
{
    // The threshold itself counts as wide: 619 gives 150 and 620 gives 190.
    return width < narrowWidth ? 150 : wideOutlineWidth;
}

QMargins NotebookStack::columnPadding(double width)
{
    const bool wide = width >= narrowWidth;
    // At 620 the left and right margins are 8 and 16, at 619 they are 4 and 8; top and bottom do
    // not depend on the width.
    return QMargins(wide ? 8 : 4, 24, wide ? 16 : 8, 12);
}

QString NotebookStack::cellKey(const QString& blockId)
{
    // For "##abc#1" start stops at 2 and the next "#" is at 5, so the key is "abc". An id without
    // a later "#" is taken whole to its end, and one made of "#" alone gives an empty key.
    qsizetype start = 0;
    while (start < blockId.size() && blockId[start] == QLatin1Char('#'))
        ++start;
    const qsizetype mark = blockId.indexOf(QLatin1Char('#'), start);
    return blockId.mid(start, mark < 0 ? -1 : mark - start);
}

std::map<QString, std::vector<DocumentBlock>> NotebookStack::blocksByCell(const BlockDocument& document)
{
    std::map<QString, std::vector<DocumentBlock>> byCell;
    for (const DocumentBlock& block : document.blocks)
        byCell[cellKey(block.id)].push_back(block);
    return byCell;
}

std::vector<DocumentBlock> NotebookStack::blocksOf(const QString& cellId) const
{
    const auto blocks = blocksByCell_.find(cellId);
    return blocks != blocksByCell_.end() ? blocks->second : std::vector<DocumentBlock>{};
}

NotebookCellRowView* NotebookStack::row(const QString& cellId) const
{
    return qobject_cast<NotebookCellRowView*>(column_->row(cellId));
}

std::vector<NotebookCellRow> NotebookStack::visibleCells() const
{
    std::vector<NotebookCellRow> cells;
    cells.reserve(visible_.size());
    for (const NotebookEditor::VisibleCell& entry : visible_)
        cells.push_back(entry.cell);
    return cells;
}

void NotebookStack::perform(NotebookCommand command)
{
    editor_.perform(command, cells_, visibleCells());
}

QWidget* NotebookStack::makeRow(const QString& cellId, QWidget* parent)
{
    // The id must be in visible_, as the result is used without a check; refreshRows keeps to this
    // by replacing visible_ before it hands the keys to the column. The marks are read from the
    // editor here, so a row built late still starts with the current selection.
    const auto entry = std::find_if(visible_.begin(), visible_.end(),
                                    [&](const NotebookEditor::VisibleCell& each) { return each.cell.id == cellId; });
    NotebookCellRowView::Shown shown{entry->cell, blocksOf(cellId), editor_.selectedId() == cellId,
                                     editor_.editingId() == cellId, entry->hiddenCount};
    return new NotebookCellRowView(std::move(shown), editor_, onAsk_, [this](NotebookCommand command) {
        perform(command);
        if (returnsFocus(command))
            setFocus(Qt::OtherFocusReason);
    }, actions_, pasteboard_, parent);
}

// Rows of cells that stay keep their widgets; with new content they are given it in place.
void NotebookStack::refreshRows(bool contentChanged)
{
    // The old entries stay alive in this local, so the pointers collected below remain valid while
    // visible_ already holds the new ones.
    const std::vector<NotebookEditor::VisibleCell> before = std::exchange(visible_,
                                                                          NotebookEditor::visibleCells(cells_, editor_.folded()));
    std::map<QString, const NotebookEditor::VisibleCell*> shownBefore;
    for (const NotebookEditor::VisibleCell& entry : before)
        shownBefore[entry.cell.id] = &entry;
    QStringList keys;
    for (const NotebookEditor::VisibleCell& entry : visible_)
        keys << entry.cell.id;
    column_->setKeys(keys);
    for (const NotebookEditor::VisibleCell& entry : visible_) {
        NotebookCellRowView* shown = row(entry.cell.id);
        const auto old = shownBefore.find(entry.cell.id);
        // A row not built yet is skipped, as makeRow will give it the current content. Otherwise a
        // row is spared only if the content is the same and its entry equals the one shown before.
        if (!shown || (!contentChanged && old != shownBefore.end() && *old->second == entry))
            continue;
        shown->setContent(entry.cell, blocksOf(entry.cell.id), entry.hiddenCount);
    }
}

void NotebookStack::setActions(std::optional<NotebookActions> actions)
{
    // Stored first, because rows built later take their actions from this member in makeRow.
    actions_ = std::move(actions);
    for (const NotebookEditor::VisibleCell& entry : visible_)
        if (NotebookCellRowView* shown = row(entry.cell.id))
            shown->setActions(actions_);
}

void NotebookStack::refreshMarks()
{
    for (const NotebookEditor::VisibleCell& entry : visible_)
        if (NotebookCellRowView* shown = row(entry.cell.id))
            shown->setMarks(editor_.selectedId() == entry.cell.id, editor_.editingId() == entry.cell.id);
}

// The notice and, for a notebook without cells, the button that adds the first.
void NotebookStack::refreshHeader()
{
    if (!editor_.notice() && !cells_.empty()) {
        column_->setHeader(nullptr);
        return;
    }
    // Built afresh on each call, so that the notice bar gets the present cells: it keeps its own
    // copy, which would go stale after setNotebook.
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (editor_.notice())
        layout->addWidget(new NoticeBar(*editor_.notice(), editor_, cells_, header));
    if (cells_.empty()) {
        auto* add = new QPushButton(QStringLiteral("Add a cell"), header);
        add->setObjectName(QStringLiteral("addCell"));
        PaletteWidgets::drawAsText(*add, Palette::accent);
        connect(add, &QPushButton::clicked, this, [this] {
            // This button exists only while there are no cells, so the list of visible ones is
            // empty too.
            editor_.perform(NotebookCommand::insertBelow, cells_, std::vector<NotebookCellRow>{});
        });
        layout->addWidget(add, 0, Qt::AlignLeft);
    }
    column_->setHeader(header);
}

void NotebookStack::refreshOutline()
{
    if (!editor_.showsOutline()) {
        delete outline_;
        delete divider_;
        outline_ = nullptr;
        divider_ = nullptr;
        outlineEntries_.clear();
        return;
    }
    std::vector<OutlineEntry> entries = NotebookEditor::outlineEntries(cells_);
    // Equal entries keep the existing widget, so a new snapshot with the same headings does not
    // rebuild the outline.
    if (outline_ && entries == outlineEntries_)
        return;
    delete outline_;
    outlineEntries_ = std::move(entries);
    outline_ = new NotebookOutline(outlineEntries_, [this](const OutlineEntry& entry) { jump(entry); }, this);
    outline_->setFixedWidth(outlineWidth(width_));
    // Deleting the old outline also took it out of the layout, so index 0 places the new one
    // before a divider that is already there. A new divider then goes in at 1, between outline and
    // column.
    layout_->insertWidget(0, outline_);
    if (!divider_) {
        // The shared line follows the appearance; standing upright, it takes the stack's height.
        divider_ = PaletteWidgets::divider(Palette::separator, this);
        divider_->setObjectName(QStringLiteral("outlineDivider"));
        divider_->setFixedWidth(1);
        divider_->setMinimumHeight(0);
        divider_->setMaximumHeight(QWIDGETSIZE_MAX);
        layout_->insertWidget(1, divider_);
    }
}

void NotebookStack::widthChanged(int width)
{
    width_ = width;
    column_->setColumnMargins(columnPadding(width_));
    if (!outline_)
        return;
    // Judged by the width the wide outline would leave, so that narrowing the outline cannot widen
    // the column back past the threshold and flip the layout for ever.
    const int shown = outline_->maximumWidth();
    outline_->setFixedWidth(outlineWidth(width_ + shown - wideOutlineWidth));
}

void NotebookStack::selectionChanged()
{
    refreshMarks();
    // During a jump the scrolling belongs to jump and finishJump; a scroll to the nearest edge
    // here would compete with it.
    if (editor_.selectedId() && !jumping_)
        column_->scrollToKey(*editor_.selectedId(), LazyColumn::Anchor::nearest, selectionScrollMs);
}

void NotebookStack::editingChanged()
{
    refreshMarks();
    // Keys act as commands only outside editing and only when they reach the stack, so it takes
    // the focus back once editing ends.
    if (!editor_.editingId())
        setFocus(Qt::OtherFocusReason);
}

void NotebookStack::jump(const OutlineEntry& entry)
{
    // Set before the selection changes, since selectionChanged reads it.
    jumping_ = true;
    editor_.setSelectedId(entry.cellId);
    editor_.setPendingDelete(false);
    column_->scrollToKey(entry.cellId, LazyColumn::Anchor::top, 0);
    // The pause outlives neither the stack nor anything it scrolls: it holds the stack weakly.
    QTimer::singleShot(jumpPauseMs, Qt::PreciseTimer, [stack = QPointer<NotebookStack>(this), cellId = entry.cellId,
                                                       anchor = entry.anchor] {
        if (stack)
            stack->finishJump(cellId, anchor);
    });
}

void NotebookStack::finishJump(const QString& cellId, const QString& anchor)
{
    // The pause gives the column time to build the row after the first scroll. If there is still
    // none, the heading scroll is dropped, but the flag is cleared all the same so that selections
    // scroll again.
    if (NotebookCellRowView* shown = row(cellId))
        column_->scrollToWidget(shown->blockView(anchor), LazyColumn::Anchor::top, jumpScrollMs);
    jumping_ = false;
}

void NotebookStack::doubleClicked(QPointF point)
{
    const std::optional<QString> cellId = cellFrames_.cellAt(point);
    // A double click in the cell already being edited changes nothing, and one between cells finds
    // no id.
    if (!cellId || cellId == editor_.editingId())
        return;
    editor_.setSelectedId(cellId);
    editor_.setEditingId(cellId);
}

bool NotebookStack::escape()
{
    // Returning false leaves the Escape to whatever else wants it.
    if (!editor_.editingId())
        return false;
    perform(NotebookCommand::leave);
    return true;
}

std::optional<NotebookKeyCommand> NotebookStack::keyCommand(const QKeyEvent& event) const
{
    const std::optional<QString> name = notebookStackKeyName(event);
    if (!name)
        return std::nullopt;
    return notebookCommandForKey(*name, event.modifiers().testFlag(Qt::ShiftModifier),
                                 event.modifiers().testFlag(Qt::ControlModifier), editor_.pendingDelete());
}

bool NotebookStack::event(QEvent* event)
{
    // Accepting the shortcut check makes Qt deliver the key as an ordinary press instead of
    // triggering a shortcut; the command itself runs later in keyPressEvent. While a cell is
    // edited the check is left alone.
    if (event->type() == QEvent::ShortcutOverride && !editor_.editingId()) {
        const std::optional<NotebookKeyCommand> mapped = keyCommand(*static_cast<QKeyEvent*>(event));
        if (mapped && mapped->handled()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void NotebookStack::keyPressEvent(QKeyEvent* event)
{
    const std::optional<NotebookKeyCommand> mapped = editor_.editingId() ? std::nullopt : keyCommand(*event);
    // Keys without a name, such as Shift by itself, return here and leave the pending delete as it
    // was.
    if (!mapped) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Written before the command runs, so the command meets the new state and any change it makes
    // to it is kept.
    editor_.setPendingDelete(mapped->pendingDelete);
    if (mapped->command)
        perform(*mapped->command);
    if (!mapped->handled())
        QWidget::keyPressEvent(event);
}

void NotebookStack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when a window is restored, and
    // need no reconciling.
    if (!event->spontaneous())
        editor_.reconcile(cells_);
}

} // namespace keldra
