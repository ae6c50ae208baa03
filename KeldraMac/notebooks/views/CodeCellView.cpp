/*
 * Draws one notebook cell as a header, its source and its outputs, and turns clicks into calls on
 * the notebook's actions. The constructor and setCell both go through build, which fills a single
 * body widget from cell_; setCell discards the old body first. Clicks leave cell_ as it is:
 * changeCollapse works out the new folding and sends it out, and the view looks different only
 * once setCell brings a block with that state. The static helpers take what they need as
 * arguments, so a context menu can follow the same folding rules as the toggles without a view.
 */
#include "notebooks/views/CodeCellView.h"

#include "core/PlatformWords.h"
#include "notebooks/views/MonospacedText.h"
#include "notebooks/views/NotebookOutputView.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/SourceCodeBox.h"
#include "notebooks/views/ValidityBadge.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal staleOutputOpacity = 0.6;

QLabel* codeCellPlainLabel(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                           QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(text);
    return label;
}

// A plain button whose content is a row of a symbol and labels.
PlainButton* codeCellPlainRowButton(const QString& objectName, QWidget* parent, QHBoxLayout*& row)
{
    auto* button = new PlainButton(parent);
    button->setObjectName(objectName);
    auto* content = new QWidget(button);
    row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    button->setContent(content);
    return button;
}

} // namespace

CodeCellView::CodeCellView(CodeCellBlock cell, std::optional<NotebookActions> actions, QWidget* parent)
    : QWidget(parent), cell_(std::move(cell)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("codeCell"));
    // build adds the body to this layout, so the layout has to be in place before that call.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

CodeCellView::~CodeCellView() = default;

void CodeCellView::setCell(CodeCellBlock cell)
{
    cell_ = std::move(cell);
    // The header, source and outputs are all descendants of the body and go with it; build then
    // resets the pointers to them.
    discardWidget(body_);
    build();
}

void CodeCellView::build()
{
    // Cleared first because the steps below set only what the cell's present state shows.
    // Otherwise the accessor of, say, a badge that is no longer wanted would still return the one
    // from the earlier body.
    codeToggle_ = nullptr;
    title_ = hiddenLines_ = nullptr;
    badge_ = nullptr;
    runButton_ = nullptr;
    source_ = nullptr;
    hiddenOutputs_ = nullptr;
    outputViews_.clear();

    body_ = new QWidget(this);
    auto* stack = new QVBoxLayout(body_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(header(body_));
    if (!cell_.inputCollapsed)
        stack->addWidget(makeSource(body_));
    addOutputs(*stack, body_);
    layout()->addWidget(body_);
}

QWidget* CodeCellView::header(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("codeCellHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeCodeToggle(row), 0, Qt::AlignVCenter);
    // A badge speaks about outputs, so a cell without any gets none, whatever its validity.
    if (const auto text = cell_.outputs.empty() ? std::nullopt : badgeText(cell_.validity)) {
        badge_ = new ValidityBadge(*text, row);
        layout->addWidget(badge_, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    if (NotebookRunButton* run = makeRunButton(row))
        layout->addWidget(run, 0, Qt::AlignVCenter);
    return row;
}

PlainButton* CodeCellView::makeCodeToggle(QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    codeToggle_ = codeCellPlainRowButton(QStringLiteral("codeToggle"), parent, row);
    QWidget* content = codeToggle_->content();
    const bool folded = cell_.inputCollapsed;
    row->addWidget(PaletteWidgets::symbol(folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 10,
                                          Palette::secondaryLabel, content));
    title_ = codeCellPlainLabel(QStringLiteral("codeCellTitle"), title(cell_), Fonts::system(12, QFont::Medium),
                                Palette::secondaryLabel, content);
    row->addWidget(title_);
    if (folded) {
        hiddenLines_ = codeCellPlainLabel(QStringLiteral("codeCellHiddenLines"), hiddenLinesText(cell_.body),
                                          Fonts::system(11), Palette::tertiaryLabel, content);
        row->addWidget(hiddenLines_);
    }
    const QString help = folded ? tr("Show the code") : tr("Hide the code");
    codeToggle_->setToolTip(help);
    codeToggle_->setAccessibleName(help);
    // The lambda reads cell_ and actions_ at the click, so the new folding starts from the block
    // held at that moment.
    connect(codeToggle_, &QAbstractButton::clicked, this,
            [this] { changeCollapse(cell_, actions_, CollapseChange::toggleCode); });
    return codeToggle_;
}

NotebookRunButton* CodeCellView::makeRunButton(QWidget* parent)
{
    // A null result makes header leave the button out, and runButton_ stays null as build set it.
    if (!actions_ || !runnable(cell_))
        return nullptr;
    // The callback and the id are copied into the button, so a press does not depend on cell_ or
    // actions_. With an empty callback the press does nothing.
    runButton_ = new NotebookRunButton(
        actions_->runGate, PlatformWords::local(tr("Run this cell on this Mac")),
        [run = actions_->run, cellId = cell_.cellId] {
            if (run)
                run(cellId);
        },
        actions_->fixRunGate, QString(), parent);
    runButton_->setAccessibleName(tr("Run cell"));
    // The icon is made in the colour of the moment, so it has to be made again when the appearance
    // changes. With the button as the receiver, the connection ends when the button is destroyed,
    // and the captured pointer is not used after that.
    const auto icon = [button = runButton_] {
        button->setIcon(Symbols::icon(QStringLiteral("play.fill"), 10, Palette::secondaryLabel()));
    };
    icon();
    connect(&Appearance::shared(), &Appearance::changed, runButton_, icon);
    return runButton_;
}

QWidget* CodeCellView::makeSource(QWidget* parent)
{
    auto* box = new SourceCodeBox(cell_.body, cell_.language, 12, parent);
    box->setObjectName(QStringLiteral("codeCellSource"));
    box->text()->setObjectName(QStringLiteral("codeCellSourceText"));
    source_ = box;
    return box;
}

// Has three outcomes: nothing for a cell without outputs, a single button with their count while
// they are folded, or one view for each output in order. While folded no output view is built, so
// outputViews_ stays empty.
void CodeCellView::addOutputs(QVBoxLayout& layout, QWidget* parent)
{
    if (cell_.outputs.empty())
        return;
    if (cell_.outputCollapsed) {
        QHBoxLayout* row = nullptr;
        hiddenOutputs_ = codeCellPlainRowButton(QStringLiteral("hiddenOutputs"), parent, row);
        QWidget* content = hiddenOutputs_->content();
        row->addWidget(PaletteWidgets::symbol(QStringLiteral("eye.slash"), 11, Palette::secondaryLabel, content));
        row->addWidget(codeCellPlainLabel(QStringLiteral("hiddenOutputsText"), hiddenOutputsText(cell_.outputs.size()),
                                          Fonts::system(11), Palette::secondaryLabel, content));
        connect(hiddenOutputs_, &QAbstractButton::clicked, this,
                [this] { changeCollapse(cell_, actions_, CollapseChange::toggleOutputs); });
        layout.addWidget(hiddenOutputs_, 0, Qt::AlignLeft);
        return;
    }
    for (const NotebookOutputItem& output : cell_.outputs) {
        auto* view = new NotebookOutputView(output, parent);
        if (cell_.validity == OutputValidity::stale) {
            // Each view gets an effect of its own, because a QGraphicsEffect can serve only one
            // widget at a time. The view owns it once it is set.
            auto* dim = new QGraphicsOpacityEffect(view);
            dim->setOpacity(staleOutputOpacity);
            view->setGraphicsEffect(dim);
        }
        outputViews_.push_back(view);
        layout.addWidget(view);
    }
}

// A cell named "load" in "python" gives "#load · python".
QString CodeCellView::title(const CodeCellBlock& cell)
{
    if (!cell.name)
        return cell.language;
    return QStringLiteral("#") + *cell.name + QStringLiteral(" · ") + cell.language;
}

// Counts line feeds and adds one: "a\nb" has one line feed and gives "2 lines hidden".
QString CodeCellView::hiddenLinesText(const QString& body)
{
    return QString::number(body.count(u'\n') + 1) + tr(" lines hidden");
}

QString CodeCellView::hiddenOutputsText(std::size_t outputs)
{
    return QString::number(outputs) + (outputs == 1 ? tr(" output hidden") : tr(" outputs hidden"));
}

// Any other state refuses a run, so a state added to the variant is not runnable until it is
// listed here.
bool CodeCellView::runnable(const CodeCellBlock& cell)
{
    return std::holds_alternative<CodeCellBlock::RunState::Finished>(cell.state.value)
        || std::holds_alternative<CodeCellBlock::RunState::NeverRun>(cell.state.value);
}

std::optional<QString> CodeCellView::badgeText(OutputValidity validity)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new one. The return after the switch covers values outside the enumeration.
    switch (validity) {
    case OutputValidity::none:
    case OutputValidity::current:
        return std::nullopt;
    case OutputValidity::mayBeOutOfDate:
        return tr("may be out of date");
    case OutputValidity::stale:
        return tr("stale");
    case OutputValidity::previousSession:
        return tr("from a previous session");
    }
    return std::nullopt;
}

std::optional<QString> CodeCellView::collapseValue(bool codeFolded, bool outputsFolded)
{
    if (codeFolded && outputsFolded)
        return QStringLiteral("both");
    if (codeFolded)
        return QStringLiteral("input");
    if (outputsFolded)
        return QStringLiteral("output");
    return std::nullopt;
}

// Works out both flags even when only one changes, because the action takes them as a single
// value. With code and outputs both folded, toggleCode makes code false and leaves outputs true,
// so "output" is sent; showBoth clears both and sends no value, which stands for nothing folded.
void CodeCellView::changeCollapse(const CodeCellBlock& cell, const std::optional<NotebookActions>& actions,
                                  CollapseChange change)
{
    if (!actions || !actions->collapse)
        return;
    bool code = cell.inputCollapsed;
    bool outputs = cell.outputCollapsed;
    switch (change) {
    case CollapseChange::toggleCode:
        code = !code;
        break;
    case CollapseChange::toggleOutputs:
        outputs = !outputs;
        break;
    case CollapseChange::showBoth:
        code = outputs = false;
        break;
    }
    actions->collapse(cell.cellId, collapseValue(code, outputs));
}

QList<QAction*> CodeCellView::collapseMenuItems(const CodeCellBlock& cell, const std::optional<NotebookActions>& actions,
                                                QObject* parent)
{
    QList<QAction*> items;
    const auto add = [&](const QString& title, CollapseChange change) {
        auto* item = new QAction(title, parent);
        // Each item carries its own copies of the cell and the actions, so it needs no view, and
        // it folds from the state the menu was made from. A block that arrives while the menu is
        // open does not change what the item sends.
        QObject::connect(item, &QAction::triggered, parent, [cell, actions, change] { changeCollapse(cell, actions, change); });
        items.append(item);
    };
    add(cell.inputCollapsed ? tr("Show code") : tr("Collapse code"), CollapseChange::toggleCode);
    add(cell.outputCollapsed ? tr("Show output") : tr("Collapse output"), CollapseChange::toggleOutputs);
    if (cell.inputCollapsed || cell.outputCollapsed)
        add(tr("Show both"), CollapseChange::showBoth);
    return items;
}

} // namespace keldra
