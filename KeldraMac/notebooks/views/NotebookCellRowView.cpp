/*
 * Draws one notebook cell as a row with a gutter, a selection bar, its content and a toolbar that
 * floats over the row's top edge. The shown state lives in shown_; setContent, setMarks and
 * setActions replace parts of it and then rebuild or refresh what depends on them. Clicks, tools
 * and menu items do not change the row directly: they go to the shared editor or the given
 * callbacks, and the result comes back through those setters. Views are kept where possible, so
 * that typing and running outputs are not disturbed.
 */
#include "notebooks/views/NotebookCellRowView.h"

#include "charts/views/ResultGridSheet.h"
#include "core/Clock.h"
#include "core/PlatformWords.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/BlockRow.h"
#include "notebooks/views/CellTextView.h"
#include "notebooks/views/CodeCellView.h"
#include "notebooks/views/NotebookOutputView.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/RunGutter.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"
#include "ui/ShortcutText.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace keldra {

namespace {

// Calls back on each pointer move anywhere in the program for as long as it lives.
class PointerMoves final : public QObject {
public:
    PointerMoves(std::function<void()> moved, QObject* parent)
        : QObject(parent)
        , moved_(std::move(moved))
    {
        // A filter on the application object sees the events of all objects in the main thread. Qt
        // drops it when this object is destroyed.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            moved_();
        // False lets the event go on to its receiver; this object just watches.
        return false;
    }

private:
    std::function<void()> moved_;
};

// Draws the symbol now and again whenever the appearance changes.
void keepSymbolIcon(QAbstractButton* button, const QString& symbol, int pointSize, const std::function<QColor()>& colour)
{
    // The colour is passed as a function and asked at each drawing, since a fixed colour would be
    // stale after a switch between light and dark. The button is the connection's context, so the
    // redrawing ends with it.
    const auto draw = [button, symbol, pointSize, colour] { button->setIcon(Symbols::icon(symbol, pointSize, colour())); };
    draw();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, draw);
}

QColor accentAt(qreal opacity)
{
    QColor colour = Palette::accent();
    colour.setAlphaF(float(opacity));
    return colour;
}

// A borderless text button of secondary colour with an optional symbol before its title.
QToolButton* cellRowTextButton(const QString& objectName, const QString& title, const QString& symbol,
                               QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Fonts::system(11));
    button->setText(Labels::menuText(title));
    button->setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    // Text colour and icon are set together here, because both depend on the appearance.
    const auto restyle = [button, symbol] {
        Labels::setTextColor(*button, Palette::secondaryLabel());
        if (!symbol.isEmpty())
            button->setIcon(Symbols::icon(symbol, 11, Palette::secondaryLabel()));
    };
    restyle();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, restyle);
    return button;
}

} // namespace

// The parts are built in the order they rely on each other: the layouts first, then the toolbar,
// gutter, content and badge that go into them. The editor and pasteboard are held by reference and
// must outlive the row.
NotebookCellRowView::NotebookCellRowView(Shown shown, NotebookEditor& editor,
                                         std::function<void(QString)> onAsk,
                                         std::function<void(NotebookCommand)> onCommand,
                                         std::optional<NotebookActions> actions, Pasteboard& pasteboard,
                                         QWidget* parent)
    : QWidget(parent), shown_(std::move(shown)), editor_(editor), onAsk_(std::move(onAsk)),
      onCommand_(std::move(onCommand)), actions_(std::move(actions)), pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("notebookCellRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    gutter_ = new QWidget(this);
    gutter_->setObjectName(QStringLiteral("cellGutter"));
    gutter_->setFixedWidth(48);
    auto* gutterLayout = new QVBoxLayout(gutter_);
    gutterLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(gutter_, 0, Qt::AlignTop);
    // The colour is worked out from shown_ when asked, so setMarks needs no more than an update.
    // Editing wins over selection: an edited and selected cell gets the full accent, a selected
    // one 0.45 of it, any other a transparent bar that still takes its 3 pixels.
    bar_ = new RoundedFill(1.5, [this] {
        return shown_.editing ? accentAt(1) : shown_.selected ? accentAt(0.45) : QColor(Qt::transparent);
    }, this);
    bar_->setObjectName(QStringLiteral("selectionBar"));
    bar_->setFixedWidth(3);
    row->addWidget(bar_);
    auto* column = new QWidget(this);
    contentColumn_ = new QVBoxLayout(column);
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    contentColumn_->setSpacing(8);
    // Room the gutter leaves below goes to the stretch. An aligned layout would give its content no
    // more than its size hint, which for wrapped text is the height of its unwrapped lines.
    contentColumn_->addStretch(1);
    row->addWidget(column, 1);
    buildToolbar();
    rebuildGutter();
    rebuildContent();
    rebuildBadge();
    refreshAccessibleName();
    // Folding can change from outside this row, and the arrow in the gutter has to follow.
    connect(&editor_, &NotebookEditor::foldedChanged, this, [this] { rebuildGutter(); });
}

// The toolbar may live in the parent, which outlives the row.
NotebookCellRowView::~NotebookCellRowView()
{
    // Out of the filter first: the toolbar's teardown sends its events through it.
    if (QWidget* toolbar = toolbar_.data()) {
        toolbar->removeEventFilter(this);
        // Deleted by hand because a toolbar in the row's parent would otherwise outlive the row
        // and stay on the screen.
        delete toolbar;
    }
}

void NotebookCellRowView::setContent(NotebookCellRow cell, std::vector<DocumentBlock> blocks, int hidden)
{
    // Compared before the new cell overwrites the old one.
    const bool kindChanged = cell.kind != shown_.cell.kind;
    shown_.cell = std::move(cell);
    shown_.blocks = std::move(blocks);
    shown_.hidden = hidden;
    rebuildGutter();
    // A cell being edited keeps its text view, since a new one would lose the caret and the focus.
    // A changed kind needs a new view all the same, as language and other settings come from the
    // kind.
    if (shown_.editing && textView_ && !kindChanged) {
        textValue().updateView(*textView_);
        // The cast holds because content_ is here the box of makeTextView, whose layout is a
        // QVBoxLayout.
        rebuildEditedOutputs(*static_cast<QVBoxLayout*>(content_->layout()));
    } else if (!updateRenderedContent()) {
        rebuildContent();
    }
    rebuildBadge();
    refreshToolbar();
    refreshAccessibleName();
}

// Selection changes the bar, the toolbar and the accessible name; the costly rebuild of the
// content happens only when editing starts or ends.
void NotebookCellRowView::setMarks(bool selected, bool editing)
{
    const bool editingChanged = editing != shown_.editing;
    shown_.selected = selected;
    shown_.editing = editing;
    bar_->update();
    if (editingChanged)
        rebuildContent();
    // After rebuildContent, which creates the text view when editing starts. When editing ends
    // textView_ is null and the focus is left alone.
    if (editingChanged && textView_)
        textView_->setFocus(Qt::OtherFocusReason);
    refreshToolbar();
    refreshAccessibleName();
}

void NotebookCellRowView::setActions(std::optional<NotebookActions> actions)
{
    actions_ = std::move(actions);
    // The toolbar is made once: its run button takes the gate of each Python state.
    if (runTool_ && actions_)
        runTool_->setGate(actions_->runGate);
    rebuildGutter();
    // A BlockRow gets the actions in its constructor, so rendered content is made anew rather than
    // updated. Text being edited stays in place and just its outputs are redone.
    if (shown_.editing && textView_)
        rebuildEditedOutputs(*static_cast<QVBoxLayout*>(content_->layout()));
    else
        rebuildContent();
    refreshToolbar();
}

// Looks at the first block alone. The pointer leads into shown_.blocks, so it must not be kept
// past the next setContent, which replaces them.
const CodeCellBlock* NotebookCellRowView::codeBlock() const
{
    return shown_.blocks.empty() ? nullptr : shown_.blocks.front().as<CodeCellBlock>();
}

bool NotebookCellRowView::canRun() const
{
    const CodeCellBlock* code = codeBlock();
    return code && actions_ && CodeCellView::runnable(*code);
}

// A linear search in display order; null when no block has this id, and also while the cell is
// edited, as rebuildContent empties the list.
QWidget* NotebookCellRowView::blockView(const QString& blockId) const
{
    for (const auto& [id, view] : blockViews_)
        if (id == blockId)
            return view;
    return nullptr;
}

QString NotebookCellRowView::foldedText(int hidden)
{
    // The second placeholder holds the plural ending: 1 gives "1 cell folded" and 3 gives "3 cells
    // folded".
    return tr("%1 cell%2 folded").arg(hidden).arg(hidden == 1 ? QString() : QStringLiteral("s"));
}

void NotebookCellRowView::send(NotebookCommand command)
{
    // The command carries no cell id, so the selection has to name this cell before the command is
    // passed on. A pending delete is cleared so that it cannot carry over to this action.
    editor_.setSelectedId(shown_.cell.id);
    editor_.setPendingDelete(false);
    if (onCommand_)
        onCommand_(command);
}

// Changes the editor alone. The row shows its text view once setMarks brings the new editing
// state.
void NotebookCellRowView::selectAndEdit()
{
    editor_.setSelectedId(shown_.cell.id);
    editor_.setEditingId(shown_.cell.id);
}

// The toolbar

QToolButton* NotebookCellRowView::addTool(const QString& symbol, const QString& help, const QString& objectName,
                                          std::function<void()> action)
{
    // Adds to the toolbar's layout below, so buildToolbar must install that layout before the
    // first tool.
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFixedSize(24, 22);
    button->setToolTip(help);
    button->setAccessibleName(help);
    // The delete tool is told apart by its symbol and drawn in a softened red.
    const bool trash = symbol == QLatin1String("trash");
    keepSymbolIcon(button, symbol, 11, [trash] {
        QColor colour = trash ? Palette::red() : Palette::secondaryLabel();
        if (trash)
            colour.setAlphaF(0.8f);
        return colour;
    });
    connect(button, &QToolButton::clicked, this, std::move(action));
    toolbar_->layout()->addWidget(button);
    return button;
}

void NotebookCellRowView::buildToolbar()
{
    auto* toolbar = new RoundedFill(6, Palette::warmPanelBackground, toolbarHost());
    toolbar->setStroke(Palette::tableBorder);
    toolbar_ = toolbar;
    toolbar_->setObjectName(QStringLiteral("cellToolbar"));
    // The toolbar is usually not a child of the row, so its leave events reach the row through
    // this filter alone.
    toolbar_->installEventFilter(this);
    auto* tools = new QHBoxLayout(toolbar_);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(0);
    doneTool_ = addTool(QStringLiteral("checkmark"), tr("Done editing (Esc)"), QStringLiteral("doneEditing"),
                        [this] { if (onCommand_) onCommand_(NotebookCommand::leave); });
    editTool_ = addTool(QStringLiteral("pencil"), tr("Edit this cell (Enter)"), QStringLiteral("editCell"),
                        [this] { selectAndEdit(); });
    addTool(QStringLiteral("arrow.up"), ShortcutText::hint(tr("Move up"), Qt::CTRL | Qt::Key_Up), QStringLiteral("moveCellUp"),
            [this] { send(NotebookCommand::moveUp); });
    addTool(QStringLiteral("arrow.down"), ShortcutText::hint(tr("Move down"), Qt::CTRL | Qt::Key_Down), QStringLiteral("moveCellDown"),
            [this] { send(NotebookCommand::moveDown); });
    copyTool_ = addTool(QStringLiteral("doc.on.doc"), tr("Copy this cell"), QStringLiteral("copyCell"),
                        [this] { copySource(); });
    // Made only when there is someone to ask. The source is read at the click, so it is that of
    // the latest setContent.
    if (onAsk_)
        addTool(QStringLiteral("bubble.left"), tr("Ask about this cell"), QStringLiteral("askAboutCell"),
                [this] { onAsk_(shown_.cell.source); });
    addTool(QStringLiteral("trash"), tr("Delete this cell (D D)"), QStringLiteral("deleteCell"),
            [this] { send(NotebookCommand::deleteCell); });
    if (actions_) {
        const NotebookActions actions = *actions_;
        // The block is looked up at each click, because setContent may have replaced it since the
        // toolbar was built. Without a way to fix the gate an empty function stands in, so the
        // button has something to call.
        runTool_ = new NotebookRunButton(actions.runGate, PlatformWords::local(tr("Run this cell on this Mac")), [this, actions] {
            if (const CodeCellBlock* code = codeBlock(); code && actions.run)
                actions.run(code->cellId);
        }, actions.fixRunGate ? actions.fixRunGate : std::function<void()>([] {}), QString(), toolbar_);
        runTool_->setFixedSize(24, 22);
        keepSymbolIcon(runTool_, QStringLiteral("play.fill"), 11, Palette::secondaryLabel);
        runTool_->setAccessibleName(tr("Run this cell"));
        toolbar_->layout()->addWidget(runTool_);
    }
    refreshToolbar();
}

// Brings the tools and the toolbar's visibility in line with the state. Call it after any change
// of hovering_, copied_, the editing mark, the blocks or the actions.
void NotebookCellRowView::refreshToolbar()
{
    if (!toolbar_)
        return;
    // Done and Edit share one place: exactly one of them is visible.
    doneTool_->setVisible(shown_.editing);
    editTool_->setVisible(!shown_.editing);
    copyTool_->setIcon(Symbols::icon(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 11,
                                     Palette::secondaryLabel()));
    if (runTool_)
        runTool_->setVisible(canRun());
    // A toolbar in the parent does not vanish with the row, so a hidden row has to be checked for.
    // A toolbar inside the row needs no such check.
    const bool rowShown = toolbarHost() == this || !isHidden();
    // An edited cell keeps its toolbar without the pointer over it.
    toolbar_->setVisible((hovering_ || shown_.editing) && rowShown);
    // After the visibility is set, since placeToolbar skips a hidden toolbar.
    placeToolbar();
}

// The row's own children are clipped to its edges, so the toolbar lives in the row's parent, beside
// the rows; only a row without a parent holds it itself.
QWidget* NotebookCellRowView::toolbarHost()
{
    return parentWidget() ? parentWidget() : this;
}

// Over the row's top-right corner, moved up so that it straddles the row's top edge, above the rows
// around it; inside the corner of a row that holds it itself.
void NotebookCellRowView::placeToolbar()
{
    if (!toolbar_ || toolbar_->isHidden())
        return;
    // The width changes with the tools that are visible, and the right edge below is computed from
    // it.
    toolbar_->adjustSize();
    const bool inRow = toolbar_->parentWidget() == this;
    // In the parent's coordinates unless the row holds the toolbar. A row at (10, 100), 600 wide,
    // with a toolbar 150 wide puts it at x = 610 - 150 = 460 and y = 100 - toolbarRise; inside the
    // row it would be x = 450 and y = 0.
    const QPoint corner = inRow ? QPoint(width(), 0) : QPoint(x() + width(), y() - toolbarRise);
    toolbar_->move(corner.x() - toolbar_->width(), corner.y());
    // Rows that were added to the parent later would otherwise be painted over it.
    toolbar_->raise();
}

// The gutter, content and folded badge

void NotebookCellRowView::rebuildGutter()
{
    QLayout* layout = gutter_->layout();
    const CodeCellBlock* code = codeBlock();
    // A run gutter that is already there takes the new block instead of being replaced, so updates
    // during a run do not recreate it.
    if (code && layout->count() == 1)
        if (auto* run = dynamic_cast<RunGutter*>(layout->itemAt(0)->widget())) {
            run->setCell(*code);
            return;
        }
    discardLayoutItems(*layout);
    // Lifts the fixed height of 1 or 22 that an earlier heading or text cell may have left, which
    // would cut off a run gutter.
    gutter_->setMinimumHeight(0);
    gutter_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (code) {
        layout->setContentsMargins(0, 2, 0, 0);
        layout->addWidget(new RunGutter(*code, actions_, Clock::system(), gutter_));
        return;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<int> level = NotebookEditor::headingLevel(shown_.cell);
    // Neither code nor a heading: an empty gutter, one pixel high, so that it adds nothing to the
    // row's height but keeps its 48 pixels of width.
    if (!level) {
        gutter_->setFixedHeight(1);
        return;
    }
    // The fold state is the editor's, read anew at each rebuild; the row keeps no copy.
    const bool folded = editor_.folded().count(shown_.cell.id) > 0;
    auto* fold = new QToolButton(gutter_);
    fold->setObjectName(QStringLiteral("foldSection"));
    fold->setAutoRaise(true);
    fold->setFixedHeight(22);
    const QString symbol = folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
    fold->setProperty("symbol", symbol);
    keepSymbolIcon(fold, symbol, 10, Palette::tertiaryLabel);
    fold->setToolTip(folded ? tr("Unfold this section") : tr("Fold this section"));
    fold->setAccessibleName(folded ? tr("Unfold section") : tr("Fold section"));
    const QString id = shown_.cell.id;
    connect(fold, &QToolButton::clicked, this, [this, id] { editor_.toggleFold(id); });
    gutter_->setFixedHeight(22);
    static_cast<QVBoxLayout*>(layout)->addWidget(fold, 0, Qt::AlignRight | Qt::AlignTop);
}

void NotebookCellRowView::rebuildContent()
{
    discardWidget(content_);
    // These pointed into the content just discarded. makeTextView and makeRenderedContent fill
    // them again where they apply.
    textView_ = nullptr;
    editedOutputs_ = nullptr;
    blockViews_.clear();
    QWidget* content = nullptr;
    // The order decides: editing comes before a collapsed cell, and that before the blocks. A
    // collapsed code cell is not replaced by the button; it goes on to its blocks.
    if (shown_.editing)
        content = makeTextView();
    else if (!codeBlock() && shown_.cell.outputCollapsed())
        content = makeHiddenButton();
    else if (!shown_.blocks.empty())
        content = makeRenderedContent();
    else
        content = makeEmptyText();
    content_ = content;
    // Index 0 keeps the content above the badge and the stretch, whichever of them are there.
    contentColumn_->insertWidget(0, content);
    // While editing, clicks belong to the text view, and clicked would ignore them anyway.
    if (!shown_.editing)
        watchClicks(content);
}

// The edited text is the editor's: its draft, else the cell's source.
CodeTextView NotebookCellRowView::textValue() const
{
    const QString id = shown_.cell.id;
    // Reads and writes go through the editor, so a draft survives when this view is rebuilt. Each
    // write carries the revision the cell has at that moment, not the one it had when editing
    // began.
    Binding<QString> text{[this] { return editor_.text(shown_.cell); },
                          [this, id](QString typed) { editor_.setDraft(id, typed, shown_.cell.revision); }};
    return CodeTextView{std::move(text), editorLanguage(shown_.cell), shown_.cell.kind != QLatin1String("markdown"),
                        onCommand_};
}

// Builds the framed editor with the outputs below it. Both sit in one box, so rebuildContent can
// treat them as a single content widget.
QWidget* NotebookCellRowView::makeTextView()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* frame = new RoundedFill(8, Palette::sourceBackground, box);
    frame->setObjectName(QStringLiteral("cellEditorFrame"));
    frame->setStroke([] { return accentAt(0.6); });
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(1, 2, 1, 2);
    textView_ = textValue().makeView(frame);
    textView_->setObjectName(QStringLiteral("cellTextView"));
    inside->addWidget(textView_);
    layout->addWidget(frame);
    // The layout is passed in because content_ does not point at this box yet.
    rebuildEditedOutputs(*layout);
    return box;
}

// Under the edited text, the outputs of its last run, faded.
void NotebookCellRowView::rebuildEditedOutputs(QVBoxLayout& layout)
{
    // The old group goes first, also when no new one follows, so a cell whose outputs were cleared
    // shows none.
    discardWidget(editedOutputs_);
    const CodeCellBlock* code = codeBlock();
    if (!code || code->outputs.empty())
        return;
    auto* group = new QWidget(layout.parentWidget());
    group->setObjectName(QStringLiteral("editedCellOutputs"));
    auto* outputs = new QVBoxLayout(group);
    outputs->setContentsMargins(0, 0, 0, 0);
    outputs->setSpacing(8);
    for (const NotebookOutputItem& output : code->outputs)
        outputs->addWidget(new NotebookOutputView(output, group));
    // One effect on the group fades all outputs together. The widget takes ownership of the
    // effect.
    auto* fade = new QGraphicsOpacityEffect(group);
    fade->setOpacity(0.6);
    group->setGraphicsEffect(fade);
    editedOutputs_ = group;
    layout.addWidget(group);
}

QWidget* NotebookCellRowView::makeRenderedContent()
{
    auto* box = new QWidget(this);
    // updateRenderedContent knows this box by its name, so the two strings must stay the same.
    box->setObjectName(QStringLiteral("cellBlocks"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const DocumentBlock& block : shown_.blocks) {
        auto* view = new BlockRow(block, onAsk_, false, false, actions_, pasteboard_, box);
        layout->addWidget(view);
        // Kept in the order of the blocks, which updateRenderedContent compares position by
        // position.
        blockViews_.emplace_back(block.id, view);
    }
    return box;
}

// The same blocks in the same order keep their views, which follow their blocks' new state.
bool NotebookCellRowView::updateRenderedContent()
{
    // Must match the cases in rebuildContent: it is true just when that method would not choose
    // the text view or the hidden button.
    const bool showsBlocks = !shown_.editing && !(!codeBlock() && shown_.cell.outputCollapsed());
    if (!showsBlocks || !content_ || content_->objectName() != QLatin1String("cellBlocks") ||
        blockViews_.size() != shown_.blocks.size() || shown_.blocks.empty())
        return false;
    // All ids are checked before any view is changed, so a mismatch leaves the old views
    // untouched. Blocks a, b arriving as b, a fail at index 0 and the caller rebuilds.
    for (std::size_t i = 0; i < blockViews_.size(); ++i)
        if (blockViews_[i].first != shown_.blocks[i].id || !blockViews_[i].second)
            return false;
    // The cast holds because makeRenderedContent alone fills this list, with BlockRow views.
    for (std::size_t i = 0; i < blockViews_.size(); ++i)
        static_cast<BlockRow*>(blockViews_[i].second.data())->setBlock(shown_.blocks[i]);
    return true;
}

QWidget* NotebookCellRowView::makeHiddenButton()
{
    QToolButton* button = cellRowTextButton(QStringLiteral("showHiddenCell"),
                                            tr("%1 hidden").arg(kindLabel(shown_.cell)),
                                            QStringLiteral("eye.slash"), this);
    const QString id = shown_.cell.id;
    connect(button, &QToolButton::clicked, this, [this, id] {
        // No value means not collapsed. The button waits for the changed cell to come back through
        // setContent instead of showing the content itself.
        if (actions_ && actions_->collapse)
            actions_->collapse(id, std::nullopt);
    });
    return button;
}

QWidget* NotebookCellRowView::makeEmptyText()
{
    QLabel* label = PaletteWidgets::text(QStringLiteral("emptyCell"), Fonts::system(12), Palette::tertiaryLabel, this);
    // A text cell gets its own wording; other kinds are named by the kind as it is stored.
    label->setText(shown_.cell.kind == QLatin1String("markdown")
                       ? tr("Empty text cell")
                       : tr("Empty %1 cell").arg(shown_.cell.kind));
    label->setMinimumHeight(24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Expanding makes the whole width of the row clickable, not just the few words.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

void NotebookCellRowView::rebuildBadge()
{
    discardWidget(badge_);
    // Zero hidden cells means nothing is folded under this one, so the badge is just removed.
    if (shown_.hidden < 1)
        return;
    auto* capsule = new RoundedFill(10, Palette::warmPanelBackground, this);
    capsule->setObjectName(QStringLiteral("foldedBadge"));
    auto* inside = new QHBoxLayout(capsule);
    inside->setContentsMargins(8, 2, 8, 2);
    QToolButton* button = cellRowTextButton(QStringLiteral("foldedCells"), foldedText(shown_.hidden), QString(), capsule);
    const QString id = shown_.cell.id;
    connect(button, &QToolButton::clicked, this, [this, id] { editor_.toggleFold(id); });
    inside->addWidget(button);
    capsule->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    badge_ = capsule;
    // Before the stretch, which is the last item. With the content at 0 and the stretch at 1,
    // count() is 2 and the capsule goes in at 1, right below the content.
    contentColumn_->insertWidget(contentColumn_->count() - 1, capsule, 0, Qt::AlignLeft);
}

// The context menu

QMenu* NotebookCellRowView::contextMenu()
{
    if (!menu_) {
        // Made once and filled again for each opening, since its items depend on whether the cell
        // is edited or collapsed.
        menu_ = new QMenu(this);
        // Queued, so the pointer's place is judged once the menu has let it go.
        connect(menu_, &QMenu::aboutToHide, this, &NotebookCellRowView::menuClosed, Qt::QueuedConnection);
    }
    menu_->clear();
    fillMenu(*menu_);
    return menu_;
}

void NotebookCellRowView::fillMenu(QMenu& menu)
{
    // The inner lambda copies the command and leaves out the menu reference, which is good only
    // while the menu is being filled.
    const auto addCommand = [this, &menu](const QString& title, NotebookCommand command) {
        connect(menu.addAction(title), &QAction::triggered, this, [this, command] { send(command); });
    };
    // Left out while editing, when it would have nothing to do.
    if (!shown_.editing)
        connect(menu.addAction(tr("Edit")), &QAction::triggered, this, [this] { selectAndEdit(); });
    addCommand(tr("Insert Cell Above"), NotebookCommand::insertAbove);
    addCommand(tr("Insert Cell Below"), NotebookCommand::insertBelow);
    menu.addSeparator();
    addCommand(tr("Move Up"), NotebookCommand::moveUp);
    addCommand(tr("Move Down"), NotebookCommand::moveDown);
    menu.addSeparator();
    addCollapseItem(menu);
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete Cell"));
    remove->setObjectName(QStringLiteral("deleteCellItem"));
    remove->setIcon(Symbols::icon(QStringLiteral("trash"), 12, Palette::red()));
    connect(remove, &QAction::triggered, this, [this] { send(NotebookCommand::deleteCell); });
}

void NotebookCellRowView::addCollapseItem(QMenu& menu)
{
    if (const CodeCellBlock* code = codeBlock()) {
        // A code cell brings its own items.
        menu.addActions(CodeCellView::collapseMenuItems(*code, actions_, &menu));
        return;
    }
    // A text cell being edited shows its text view whatever its collapsed state, so there is
    // nothing to collapse.
    if (shown_.editing)
        return;
    const bool showing = shown_.cell.outputCollapsed();
    const QString kind = kindLabel(shown_.cell).toLower();
    QAction* item = menu.addAction(showing ? tr("Show %1").arg(kind) : tr("Collapse %1").arg(kind));
    const QString id = shown_.cell.id;
    connect(item, &QAction::triggered, this, [this, id, showing] {
        // The choice is fixed when the menu is filled: a collapsed cell sends no value and is
        // shown again, an open one sends "both".
        if (actions_ && actions_->collapse)
            actions_->collapse(id, showing ? std::nullopt : std::optional<QString>(QStringLiteral("both")));
    });
}

// Pointer and copy

void NotebookCellRowView::copySource()
{
    // Copies the cell's stored source, not a draft that is still being typed.
    pasteboard_.setContents(PasteboardContents{shown_.cell.source, std::nullopt});
    // Turns the copy icon into a checkmark until the pointer leaves the row and its toolbar.
    copied_ = true;
    refreshToolbar();
}

void NotebookCellRowView::refreshAccessibleName()
{
    // Gives for example "markdown cell, selected", or "markdown cell" when it is not selected.
    setAccessibleName(tr("%1 cell%2").arg(shown_.cell.kind,
                                                      shown_.selected ? tr(", selected") : QString()));
}

// Clicks on the rendered content reach the row as well as the content's own controls.
void NotebookCellRowView::watchClicks(QWidget* content)
{
    content->installEventFilter(this);
    // A press goes to the innermost widget under the pointer, so a filter on the content alone
    // would miss those that its descendants handle.
    for (QWidget* child : content->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void NotebookCellRowView::clicked(int count)
{
    // An edited cell is already selected and open, and its clicks place the caret.
    if (shown_.editing)
        return;
    // Qt sends a press before the double click, so the cell was selected by a first call with 1.
    if (count == 2) {
        selectAndEdit();
        return;
    }
    editor_.setSelectedId(shown_.cell.id);
    editor_.setPendingDelete(false);
}

bool NotebookCellRowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolbar_ && event->type() == QEvent::Leave)
        pointerLeft();
    const bool press = event->type() == QEvent::MouseButtonPress;
    // Buttons are left out because a click on them has its own meaning. A press that a child
    // ignores travels on to its parents, so clicked may run several times for it; each run sets
    // the same state again.
    if ((press || event->type() == QEvent::MouseButtonDblClick) && !qobject_cast<QAbstractButton*>(watched) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched != this)
        clicked(press ? 1 : 2);
    // The event is not swallowed, so links and text selection in the content keep working.
    return QWidget::eventFilter(watched, event);
}

// Handles presses on the row's own space; those on the content come in through eventFilter.
void NotebookCellRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clicked(1);
    QWidget::mousePressEvent(event);
}

void NotebookCellRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clicked(2);
    QWidget::mouseDoubleClickEvent(event);
}

void NotebookCellRowView::enterEvent(QEnterEvent* event)
{
    // Enter and leave arrive again, so the pointer needs no watching.
    watchPointer(false);
    hovering_ = true;
    refreshToolbar();
    QWidget::enterEvent(event);
}

void NotebookCellRowView::leaveEvent(QEvent* event)
{
    pointerLeft();
    QWidget::leaveEvent(event);
}

// The toolbar reaches past the row, so the row counts as hovered while the pointer is over either.
void NotebookCellRowView::pointerLeft()
{
    // The real position is asked, as the leave event does not say where the pointer went: it may
    // have moved from the row onto the toolbar.
    const QPoint pointer = QCursor::pos();
    const auto over = [&pointer](const QWidget* widget) {
        // The visibility check keeps a hidden toolbar's old place from counting as hovered.
        return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(pointer));
    };
    if (over(this) || over(toolbar_))
        return;
    hovering_ = false;
    // The next hover starts with the copy icon again.
    copied_ = false;
    refreshToolbar();
}

// The open menu took the pointer's leave, and no later leave comes for the row: judge by where the
// pointer is, and while it is still over the row, by each of its moves until it goes.
void NotebookCellRowView::menuClosed()
{
    pointerLeft();
    // pointerLeft leaves hovering_ on only while the pointer is still over the row or toolbar, so
    // the watch starts in that case alone.
    watchPointer(hovering_);
}

void NotebookCellRowView::watchPointer(bool watch)
{
    // Already in the wanted state, so repeated calls neither add a second watcher nor delete a
    // missing one.
    if (watch == (pointerWatch_ != nullptr))
        return;
    if (!watch) {
        // Deferred because this can be called from the watcher's own callback, and deleting it
        // there would destroy the object while its filter is running. Clearing the pointer at once
        // means a late callback finds nothing more to stop.
        pointerWatch_->deleteLater();
        pointerWatch_ = nullptr;
        return;
    }
    // The filter covers the whole program and works on each mouse move, so it is removed as soon
    // as the pointer has gone.
    pointerWatch_ = new PointerMoves([this] {
        pointerLeft();
        if (!hovering_)
            watchPointer(false);
    }, this);
}

void NotebookCellRowView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once and the chosen action arrives as a signal.
    contextMenu()->popup(event->globalPos());
}

void NotebookCellRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The toolbar hangs on the row's right edge, so a new width moves it.
    placeToolbar();
}

void NotebookCellRowView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A toolbar in the parent does not travel with the row and has to be placed again.
    placeToolbar();
}

void NotebookCellRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Being shown or hidden changes the row's part in the toolbar's visibility, as does hideEvent
    // below.
    refreshToolbar();
}

void NotebookCellRowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    refreshToolbar();
}

bool NotebookCellRowView::event(QEvent* event)
{
    // A row may be built without a parent and put into one later, so the toolbar moves to the new
    // host with it.
    if (event->type() == QEvent::ParentChange && toolbar_ && toolbar_->parentWidget() != toolbarHost()) {
        toolbar_->setParent(toolbarHost());
        // setParent hides the widget it moves, so its visibility and place are worked out again.
        refreshToolbar();
    }
    return QWidget::event(event);
}

} // namespace keldra
