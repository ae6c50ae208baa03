/*
 * Wraps one block's content with a selection background and a small toolbar that shows while the
 * pointer is inside. The row keeps its own copy of the block, which the copy and ask buttons read
 * when clicked and which setActions uses to build the content again. The toolbar lies over the row
 * outside its layout, so it is placed by hand on entry and on each resize.
 */
#include "notebooks/views/BlockRow.h"

#include "notebooks/views/BlockContent.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Blocks whose source alone decides what they show; others carry notebook state or depend on
// other blocks (a chart on the data it names).
bool showsOnlyItsSource(const DocumentBlock& block)
{
    return block.as<DocumentBlock::Code>() || block.as<DocumentBlock::Math>() || block.as<DocumentBlock::Output>()
        || block.as<DocumentBlock::Prose>();
}

} // namespace

BlockRow::BlockRow(const DocumentBlock& block, std::function<void(QString)> onAsk, bool selected,
                   bool showsActions, std::optional<NotebookActions> actions, Pasteboard& pasteboard, QWidget* parent)
    : QWidget(parent), block_(block), onAsk_(std::move(onAsk)), selected_(selected), showsActions_(showsActions),
      pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("blockRow"));
    auto* layout = new QVBoxLayout(this);
    QMargins margins = highlightReach;
    // Room for the toolbar is reserved even while it is hidden, so the content does not shift when
    // the pointer enters.
    if (showsActions_)
        margins.setRight(margins.right() + toolbarRoom);
    layout->setContentsMargins(margins);
    content_ = new BlockContent(block_, std::move(actions), this);
    layout->addWidget(content_);
    makeToolbar();
}

void BlockRow::makeToolbar()
{
    toolbar_ = new RoundedFill(6, Palette::warmPanelBackground, this);
    toolbar_->setObjectName(QStringLiteral("blockRowToolbar"));
    toolbar_->setStroke(Palette::tableBorder);
    auto* tools = new QHBoxLayout(toolbar_);
    // Two 24 by 22 buttons, 2 apart and with margins of 2, need 2 + 24 + 2 + 24 + 2 = 54 by 26.
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    copyButton_ = addTool(tr("Copy block"), QStringLiteral("copyBlock"));
    connect(copyButton_, &QToolButton::clicked, this, &BlockRow::copySource);
    // Without a callback askButton_ stays null, which paintTools checks. The lambda reads block_
    // at the click, so it sends the source of the block shown then.
    if (onAsk_) {
        askButton_ = addTool(tr("Ask about this"), QStringLiteral("askAboutBlock"));
        connect(askButton_, &QToolButton::clicked, this, [this] { onAsk_(block_.source); });
    }
    paintTools();
    connect(&Appearance::shared(), &Appearance::changed, this, &BlockRow::paintTools);
    toolbar_->hide();
}

QToolButton* BlockRow::addTool(const QString& help, const QString& objectName)
{
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFixedSize(24, 22);
    button->setIconSize(QSize(11, 11));
    toolbar_->layout()->addWidget(button);
    return button;
}

void BlockRow::paintTools()
{
    // The icons are drawn in a fixed colour, so this runs again on each change of appearance as
    // well as when copied_ changes.
    const QColor colour = Palette::secondaryLabel();
    copyButton_->setIcon(Symbols::icon(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 11, colour));
    if (askButton_)
        askButton_->setIcon(Symbols::icon(QStringLiteral("bubble.left"), 11, colour));
}

void BlockRow::setBlock(const DocumentBlock& block)
{
    // When nothing visible can differ the view is kept, and with it state such as an unfolded code
    // block. A chart is always set again, since it may have gained a drawing while its source
    // stayed the same. The kind is compared too, as equal source does not prove equal kind.
    const bool same = block.id == block_.id && block.source == block_.source && block.kind.index() == block_.kind.index()
        && showsOnlyItsSource(block);
    block_ = block;
    if (!same)
        content_->setBlock(block_);
}

void BlockRow::setActions(std::optional<NotebookActions> actions)
{
    // BlockContent only stores the actions, so the block is set again to build a view that uses
    // them. This skips the comparison in setBlock, which would leave the old view in place.
    content_->setActions(std::move(actions));
    content_->setBlock(block_);
}

void BlockRow::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void BlockRow::copySource()
{
    pasteboard_.setContents(PasteboardContents{block_.source, std::nullopt});
    // Turns the copy icon into a checkmark, which stays until the pointer leaves the row.
    copied_ = true;
    paintTools();
}

void BlockRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (showsActions_) {
        // Placed before it is shown so that it does not appear at an old position, then raised
        // above the content it overlaps.
        placeToolbar();
        toolbar_->show();
        toolbar_->raise();
    }
}

void BlockRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    copied_ = false;
    paintTools();
    toolbar_->hide();
}

void BlockRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToolbar();
}

void BlockRow::placeToolbar()
{
    const QSize size = toolbar_->sizeHint();
    // Aligned to the right edge less the highlight's reach: with a reach of 8, a 600 wide row and
    // a 54 wide toolbar, x is 600 - 8 - 54 = 538.
    toolbar_->setGeometry(width() - highlightReach.right() - size.width(), highlightReach.top(), size.width(), size.height());
}

void BlockRow::paintEvent(QPaintEvent*)
{
    // An unselected row paints nothing of its own. The fill of a selected one covers the whole
    // row, margins included, and the content is drawn on top of it.
    if (!selected_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Palette::selectionBackground());
}

} // namespace keldra
