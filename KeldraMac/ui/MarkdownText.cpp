/*
 * Shows a Markdown text as a widget that wraps to its width, with selection, links, tool tips and
 * copying. rebuild writes the inputs into one QTextDocument, which painting, hit tests and
 * measuring then share. That document has a single text width, and measuring may leave it at
 * another one, so whatever needs positions calls layOutAt first. Heights and the natural width are
 * remembered until forgetMeasures, which must follow a change of text or font. The selection is a
 * cursor on the same document and is dropped at each rebuild.
 */
#include "ui/MarkdownText.h"
#include "ui/MarkdownTextAccessible.h"

#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MathsPictures.h"
#include "ui/MathsTextObject.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Widths a view is asked about in one life are few (its column, the list's width, a natural
// width); past this many the old answers go.
constexpr std::size_t rememberedHeights = 8;

} // namespace

MarkdownText::MarkdownText(Inputs inputs, QWidget* parent)
    : MarkdownText(std::move(inputs), WrittenLater{}, parent)
{
    rebuild();
}

// Sets the widget up but leaves the document empty: it fills when rebuild is called, be it by the
// user of this constructor or by a change of appearance.
MarkdownText::MarkdownText(Inputs inputs, WrittenLater, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , document_(new QTextDocument(this))
{
    markdown_text_accessible::install();
    document_->setUndoRedoEnabled(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, since the height depends on where the text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &MarkdownText::anchorClicked, this, [](const QUrl& url) { ExternalLinks::open(url); });
    connect(&Appearance::shared(), &Appearance::changed, this, &MarkdownText::rebuild);
}

MarkdownText::~MarkdownText() = default;

// Later steps override earlier ones. The serif fonts replace the whole group, so bodyFont has to
// be set after them or its slot would be lost. documentHeadings has an effect only together with
// useSerif.
MarkdownStyle MarkdownText::style(const Inputs& inputs)
{
    MarkdownStyle style = MarkdownStyle::standard();
    if (inputs.useSerif) {
        style.fonts = CharterFontGroup{}.fonts();
        if (inputs.documentHeadings) {
            style.foregrounds = VantleHeadingStyleGroup{Palette::shared()[Palette::Entry::headingInk]}.foregrounds();
            style.quoteStyle = MarkdownQuoteStyle::gitHub;
        }
    }
    if (inputs.bodyFont)
        style.fonts[std::size_t(MarkdownRole::body)] = *inputs.bodyFont;
    if (inputs.textColor)
        style.textColor = *inputs.textColor;
    style.tableStyle = MarkdownTableStyle::gitHub;
    style.lineSpacing = inputs.lineSpacing;
    MarkdownComponentSpacingModifier{inputs.componentSpacing}.apply(style);
    return style;
}

void MarkdownText::rebuild()
{
    const MarkdownStyle style = MarkdownText::style(inputs_);
    const bool dark = Appearance::shared().isDark();
    // The document's default font follows the view's: keep them the same.
    setFont(style.font(MarkdownRole::body));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, style.textColor.resolve(dark));
    setPalette(colors);
    // The old positions mean nothing in the new text, so the selection goes.
    cursor_ = QTextCursor();
    // Read while the document and drewMaths_ still belong together; the text after the rewrite is
    // read under the new flag.
    const QString before = toPlainText();
    MarkdownDocumentBuilder builder(style, dark);
    builder.setTypesetsMaths(true);
    writeDocument(builder, *document_);
    drewMaths_ = builder.drewMaths();
    awaitMaths(builder.pendingMaths());
    alikeAtAnyWidth_ = laysOutAlikeAtAnyWidth(*document_);
    keepShapedGlyphs(*document_);
    const QString after = toPlainText();
    setAccessibleName(after);
    // Each rewrite is told as it happens, so a streamed answer, rewritten at the stream's pace of at
    // most 15 a second, is heard as it grows.
    markdown_text_accessible::announceChange(*this, before, after);
    // The remembered sizes belong to the old text. setFont above clears them only when the font
    // really changes, and it does so before the new text is in place.
    forgetMeasures();
    update();
}

void MarkdownText::awaitMaths(std::vector<MathsKey> pending)
{
    pendingMaths_ = std::move(pending);
    // Each rebuild can come here again; a unique connection keeps one signal from calling
    // mathsResolved several times.
    if (!pendingMaths_.empty())
        connect(&MathsPictures::shared(), &MathsPictures::resolved, this, &MarkdownText::mathsResolved,
                Qt::UniqueConnection);
}

void MarkdownText::mathsResolved()
{
    const MathsPictures& pictures = MathsPictures::shared();
    // One settled formula is enough to rebuild, and the rebuild gathers the keys that are still
    // pending. With an empty list any_of is false, so the connection can stay once the waiting is
    // over.
    if (std::any_of(pendingMaths_.begin(), pendingMaths_.end(), [&](const MathsKey& key) { return !pictures.isPending(key); }))
        rebuild();
}

void MarkdownText::writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document)
{
    builder.build(inputs_.content, document);
}

void MarkdownText::keepShapedGlyphs(QTextDocument& document)
{
    // A layout otherwise drops the glyphs it shaped, and drawing shapes every line shown again.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

// layOutAt relies on this answer to let an unwrapped layout stand in for a wide one. A wrong true
// would leave such blocks placed for the wrong width.
bool MarkdownText::laysOutAlikeAtAnyWidth(const QTextDocument& document)
{
    // Tables, rules, shaded blocks and lines aligned to the right or centre take their places from
    // the width; plain text placed from the left does not.
    if (!document.rootFrame()->childFrames().isEmpty())
        return false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
            || format.hasProperty(QTextFormat::BackgroundBrush)
            || (format.alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft
            || block.textDirection() == Qt::RightToLeft)
            return false;
    }
    return true;
}

// characterCount includes the final paragraph mark, so the last position is one less: "abc" counts
// 4 and is read from 0 to 3.
QString MarkdownText::toPlainText() const
{
    // Formulas read as their source.
    return drewMaths_ ? MathsTextObject::plainText(*document_, 0, document_->characterCount() - 1) : document_->toPlainText();
}

// Withdrawing selection by mouse also clears what is selected, or a highlight would stay that the
// mouse could no longer change.
void MarkdownText::setTextInteractionFlags(Qt::TextInteractionFlags flags)
{
    interaction_ = flags;
    if (!(flags & Qt::TextSelectableByMouse) && cursor_.hasSelection()) {
        cursor_.clearSelection();
        update();
    }
}

QString MarkdownText::selectedText() const
{
    // The document's own plain form of the selection: paragraph marks become line breaks.
    if (!cursor_.hasSelection())
        return {};
    if (drewMaths_)
        return MathsTextObject::plainText(*document_, cursor_.selectionStart(), cursor_.selectionEnd());
    return cursor_.selection().toPlainText();
}

// The cursor must belong to document_, since its positions are read there when painting and
// copying.
void MarkdownText::setTextCursor(const QTextCursor& cursor)
{
    cursor_ = cursor;
    update();
}

void MarkdownText::selectAll()
{
    selectionCursor().select(QTextCursor::Document);
    update();
}

// Makes the cursor on first use, as it is null at the start and after each rebuild. Callers about
// to move it must come through here; those that only ask hasSelection can use cursor_ directly,
// because a null cursor has no selection.
QTextCursor& MarkdownText::selectionCursor()
{
    if (cursor_.isNull())
        cursor_ = QTextCursor(document_);
    return cursor_;
}

void MarkdownText::copy()
{
    if (cursor_.hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// Without the layout first, the point could be tested against lines wrapped for a width that was
// only being measured.
QString MarkdownText::anchorAt(const QPointF& point) const
{
    layOutAt(width());
    return document_->documentLayout()->anchorAt(point);
}

QString MarkdownText::toolTipAt(const QPointF& point) const
{
    layOutAt(width());
    const int position = document_->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return {};
    // The character under the point lies either side of the nearest cursor position.
    for (const int at : {position, position - 1}) {
        // At position 0 the second try is -1, which lies in no block, so the loop finds no
        // fragment.
        const QTextBlock block = document_->findBlock(at);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().contains(at) && !fragment.fragment().charFormat().toolTip().isEmpty())
                return fragment.fragment().charFormat().toolTip();
    }
    return {};
}

// The width of the longest line when nothing wraps, measured once and kept until forgetMeasures. A
// text width of -1 means no wrapping, and the document is left that way. The result is rounded up:
// 120.3 cut to 120 would push the last word onto a new line.
int MarkdownText::naturalWidth() const
{
    if (!naturalWidth_) {
        layOutAt(-1);
        naturalWidth_ = int(std::ceil(document_->idealWidth()));
        // Unwrapped, the text is as tall as at its natural width.
        if (!knownHeight(*naturalWidth_))
            remember(*naturalWidth_, int(std::ceil(document_->size().height())));
    }
    return *naturalWidth_;
}

// Brings the shared document to a width, doing nothing where the present layout serves. The
// shortcut needs a natural width that is already known: if it is 200, an unwrapped document
// answers a request for 300 as it lies, while 150 lays it out again.
void MarkdownText::layOutAt(qreal width) const
{
    // Laying out shapes the whole text again. Unwrapped, a text that lays out alike at any width
    // already lies as it would at a width that holds its longest line.
    if (width >= 0 && document_->textWidth() < 0 && alikeAtAnyWidth_ && naturalWidth_ && width >= *naturalWidth_)
        return;
    // Setting the width lays the whole document out again, even when it is the same.
    if (document_->textWidth() != width)
        document_->setTextWidth(width);
}

// Tries the cheapest answer first: a remembered height, then the unwrapped height, then a real
// layout. With a natural width of 200 and a height of 34 there, a request for 260 gives 34 without
// laying out. The middle step is passed over while naturalWidth has not been asked, or when its
// height has been dropped from the list.
int MarkdownText::heightForWidth(int width) const
{
    if (const auto known = knownHeight(width))
        return *known;
    // Given room for its longest line, the text wraps nowhere and is as tall as unwrapped.
    if (naturalWidth_ && width >= *naturalWidth_)
        if (const auto unwrapped = knownHeight(*naturalWidth_))
            return remember(width, *unwrapped);
    layOutAt(width);
    return remember(width, int(std::ceil(document_->size().height())));
}

std::optional<int> MarkdownText::knownHeight(int width) const
{
    for (const auto& [measured, height] : heights_)
        if (measured == width)
            return height;
    return std::nullopt;
}

// The front entry is the oldest, so it goes first when eight are held. Callers look in knownHeight
// before they come here, which keeps a width from being stored twice. The height is handed back so
// that a caller can store and return it in one step.
int MarkdownText::remember(int width, int height) const
{
    if (heights_.size() >= rememberedHeights)
        heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

QSize MarkdownText::sizeHint() const
{
    // This is the width of the layout as it stands, which can be less than naturalWidth once the
    // text has been wrapped.
    const int width = int(std::ceil(document_->idealWidth()));
    return {width, heightForWidth(width)};
}

QSize MarkdownText::minimumSizeHint() const
{
    // Zero lets a layout squeeze the view below its longest word.
    return {0, 0};
}

void MarkdownText::forgetMeasures()
{
    heights_.clear();
    naturalWidth_.reset();
    // Makes the parent layout ask for the sizes again.
    updateGeometry();
}

void MarkdownText::paintEvent(QPaintEvent* event)
{
    layOutAt(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    // The text colour that rebuild put in the palette reaches the drawing this way.
    context.palette = palette();
    // Lets the layout pass over blocks outside the rectangle; the painter's own clip cuts what
    // still reaches beyond it.
    context.clip = QRectF(event->rect());
    if (cursor_.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor_;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(event->rect());
    document_->documentLayout()->draw(&painter, context);
}

// setFont in rebuild lands here at once, before the builder runs, so the document already has the
// body font as its default when it is written.
void MarkdownText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        document_->setDefaultFont(font());
        forgetMeasures();
        update();
    }
}

// A fuzzy hit gives the nearest position for a point beside the text, and a miss of -1 becomes 0,
// so the result can go straight to setPosition.
int MarkdownText::positionAt(const QPointF& point) const
{
    layOutAt(width());
    return std::max(0, document_->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

void MarkdownText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only remembered here: whether this is a click on the link is decided at release.
    pressedAnchor_ = interaction_ & Qt::LinksAccessibleByMouse ? anchorAt(event->position()) : QString();
    if (interaction_ & Qt::TextSelectableByMouse) {
        const int position = positionAt(event->position());
        // A plain press moves both ends and so drops the old selection. With Shift the anchor
        // stays: from 5, a press at 12 selects 5 to 12.
        selectionCursor().setPosition(position, event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                                        : QTextCursor::MoveAnchor);
        selecting_ = true;
        update();
    }
    event->accept();
}

void MarkdownText::mouseMoveEvent(QMouseEvent* event)
{
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        const int position = positionAt(event->position());
        // Many moves stay on the same character and need no repaint.
        if (position != cursor_.position()) {
            selectionCursor().setPosition(position, QTextCursor::KeepAnchor);
            update();
        }
    }
    // Mouse tracking is on, so this also runs with no button held.
    const bool overLink = interaction_ & Qt::LinksAccessibleByMouse && !anchorAt(event->position()).isEmpty();
    if (overLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    event->accept();
}

void MarkdownText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    const QString anchor = pressedAnchor_;
    pressedAnchor_.clear();
    // A drag that selected text is not a click, even if it began and ended on one link. Otherwise
    // the release has to be on the link that was pressed, so sliding off it cancels the click.
    if (cursor_.hasSelection())
        offerSelection();
    else if (!anchor.isEmpty() && anchorAt(event->position()) == anchor)
        emit anchorClicked(QUrl(anchor));
    event->accept();
}

// Comes in place of the second press, so selecting_ stays false and a small move before the
// release does not change the chosen word.
void MarkdownText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !(interaction_ & Qt::TextSelectableByMouse)) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    selectionCursor().setPosition(positionAt(event->position()));
    cursor_.select(QTextCursor::WordUnderCursor);
    offerSelection();
    update();
    event->accept();
}

// Asked by both the shortcut override and the key press, so that the two agree. Copy without a
// selection is not taken and goes on to the default handling.
bool MarkdownText::takesKey(QKeyEvent* event) const
{
    return (event == QKeySequence::Copy && cursor_.hasSelection())
           || (event == QKeySequence::SelectAll && interaction_ & Qt::TextSelectableByMouse);
}

bool MarkdownText::event(QEvent* event)
{
    // Copy and select-all go to the focused text before any window shortcut on the same keys.
    if (event->type() == QEvent::ShortcutOverride && takesKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the keys on as an ordinary key press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    // Handled whether or not there is a tip: an empty one hides what is still showing, and
    // QWidget's own tool tip stays out of it.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QString tip = toolTipAt(help->pos()); !tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void MarkdownText::keyPressEvent(QKeyEvent* event)
{
    if (!takesKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Copy)
        copy();
    else
        selectAll();
    event->accept();
}

void MarkdownText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Kept as a string and captured by value, so a rebuild while the menu is open does not change
    // what gets copied.
    const QString anchor = anchorAt(event->pos());
    if (!anchor.isEmpty())
        connect(menu.addAction(tr("Copy &Link Location")), &QAction::triggered, this,
                [anchor] { QGuiApplication::clipboard()->setText(anchor); });
    QAction* copying = menu.addAction(tr("&Copy"));
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(cursor_.hasSelection());
    connect(copying, &QAction::triggered, this, &MarkdownText::copy);
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!document_->isEmpty());
    connect(all, &QAction::triggered, this, &MarkdownText::selectAll);
    menu.exec(event->globalPos());
}

void MarkdownText::offerSelection()
{
    // On desktops with a selection clipboard, chosen text can be pasted with the middle button.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where there is no such clipboard, as on macOS, nothing is written and the ordinary clipboard
    // keeps its content.
    if (clipboard->supportsSelection() && cursor_.hasSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

} // namespace keldra
