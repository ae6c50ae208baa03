/*
 * Lays out a text document as one column of paragraphs, in steps, so that a long text does not
 * hold up the event loop. The first laidOut_ entries of paragraphs_ and tops_ are the finished
 * part; a zero timer extends it, and drawing, hit tests and block queries extend it early when
 * they need more. documentChanged either starts over through layoutWhole or lays out just the
 * changed paragraphs and moves the later ones. Lengths are kept in 64ths, and each paragraph's
 * position is also stored in its QTextLayout, which drawing and hit testing read.
 */
#include "documents/views/EditingDocumentLayout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace keldra {

namespace {

// Qt's fixed point: a value's 64ths, truncated.
constexpr qint64 toFixed(qreal value)
{
    return static_cast<qint64>(value * 64);
}

constexpr qreal toReal(qint64 value)
{
    return static_cast<qreal>(value) / 64;
}

// The steps run 1000, 2000, 4000 and so on to 128000 characters, then stay at 200000: the first
// text appears soon and a long rest takes few steps.
constexpr int firstStepCharacters = 1000;
constexpr int largestStepCharacters = 200000;
// Paragraphs laid out at a time when drawing or a question needs more of a new layout.
constexpr std::size_t neededStepParagraphs = 64;

// The resolution Qt's layout scales margins and line distances against.
int referenceDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// height is the advance to the next line, bottom the space the line needs if it is the last, and
// adjustment how far the line is moved up; a negative adjustment moves it down.
struct LineSpace {
    qint64 height = 0;
    qint64 bottom = 0;
    qint64 adjustment = 0;
};

LineSpace lineSpace(const QTextBlockFormat& format, const QTextLine& line, qreal scaling)
{
    const qreal rawHeight = std::ceil(line.ascent() + line.descent() + line.leading());
    LineSpace space;
    space.height = toFixed(format.lineHeight(rawHeight, scaling));
    space.bottom = toFixed(format.lineHeight(line.height(), scaling));
    // A fixed height puts the baseline four fifths down the line: with height 20, ascent 12 and no
    // leading, the adjustment is 12 - 16 = -4, so the line moves down 4 and its baseline lies at
    // 16. A minimum height puts the extra space above the text: a line of 16 in a minimum of 24
    // moves down 8.
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        space.adjustment = toFixed(line.ascent() + std::max(line.leading(), qreal(0))) - (space.height * 4) / 5;
    else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        space.adjustment = toFixed(line.height()) - space.height;
    return space;
}

} // namespace

EditingDocumentLayout::EditingDocumentLayout(QTextDocument* document, QPaintDevice* device)
    : QAbstractTextDocumentLayout(document)
{
    setPaintDevice(device);
}

// Computes the geometry afresh without storing it, so that documentChanged can compare it with
// frame_ and notice a new page width, margin or device resolution.
EditingDocumentLayout::Frame EditingDocumentLayout::frameNow() const
{
    // Qt's layout scales the frame's own lengths to the device.
    const QTextFrameFormat format = document()->rootFrame()->frameFormat();
    Frame frame;
    const QPaintDevice* device = paintDevice();
    const int dpi = referenceDpi();
    // On a 144 dpi device with a reference of 96 the scale is 1.5, so a margin of 4 becomes 6,
    // stored as 384. Without a device, lengths stay as they are.
    frame.scale = device ? qreal(device->logicalDpiY()) / qreal(dpi) : 1;
    frame.lineScale = device && device->logicalDpiY() != dpi ? frame.scale : 1;
    const auto scaled = [&frame](qreal length) { return toFixed(length * frame.scale); };
    const Fixed edge = scaled(format.border()) + scaled(format.padding());
    frame.leftMargin = scaled(format.leftMargin());
    frame.rightMargin = scaled(format.rightMargin());
    frame.left = frame.leftMargin + edge;
    frame.rightInset = frame.rightMargin + edge;
    frame.top = scaled(format.topMargin()) + edge;
    frame.bottomInset = scaled(format.bottomMargin()) + edge;
    const Fixed pageWidth = toFixed(std::max(qreal(0), document()->pageSize().width()));
    frame.right = pageWidth - frame.rightInset;
    return frame;
}

EditingDocumentLayout::Fixed EditingDocumentLayout::blockIndent(const QTextBlockFormat& format) const
{
    const qreal indent = format.indent();
    if (qIsNull(indent))
        return 0;
    // Two indent levels at an indent width of 40 and a scale of 1 give 80, stored as 5120.
    return toFixed(indent * frame_.scale * document()->indentWidth());
}

// Breaks one paragraph into lines and returns its margins, width and height. Line positions are
// relative to the paragraph, so a later move needs only place(), not a new layout. It reads
// frame_, which must be current.
EditingDocumentLayout::Paragraph EditingDocumentLayout::layoutParagraph(const QTextBlock& block) const
{
    Paragraph paragraph;
    QTextLayout* layout = block.layout();
    // A hidden paragraph returns the default Paragraph, so its own margins do not push its
    // neighbours apart.
    if (!block.isVisible())
        return paragraph;
    const QTextBlockFormat format = block.blockFormat();
    paragraph.topMargin = format.topMargin();
    paragraph.bottomMargin = format.bottomMargin();
    const Qt::LayoutDirection direction = block.textDirection();
    const bool leftToRight = direction != Qt::RightToLeft;
    const Fixed indent = blockIndent(format);
    // The indent goes on the side where reading starts: left for left-to-right text, right for
    // right-to-left text.
    const Fixed leftMargin = toFixed(format.leftMargin()) + (leftToRight ? indent : 0);
    const Fixed rightMargin = toFixed(format.rightMargin()) + (leftToRight ? 0 : indent);

    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    // The paragraph's own alignment wins only if it was set; otherwise the document's default
    // applies. visualAlignment then mirrors it for right-to-left text.
    const Qt::Alignment alignment
        = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : option.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    // With ManualWrap, lines end only at explicit breaks; a negative page width asks for this too.
    if (format.nonBreakableLines() || document()->pageSize().width() < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    // Read once before the loop, because an overlong line changes the option's wrap mode and
    // leaves it at WordWrap for the lines after it.
    const bool wrapsAnywhereToo = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const Fixed lineLeft = frame_.left + leftMargin;
    const Fixed lineRight = frame_.right - rightMargin;
    Fixed y = 0;
    Fixed bottom = 0;
    layout->beginLayout();
    for (bool firstLine = true;; firstLine = false) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        Fixed left = lineLeft;
        Fixed right = lineRight;
        if (firstLine && leftToRight)
            left += toFixed(format.textIndent());
        else if (firstLine)
            right -= toFixed(format.textIndent());
        line.setLineWidth(toReal(right - left));
        // A word longer than the line breaks anywhere, on its line only, as in Qt's layout.
        if (toFixed(line.naturalTextWidth()) > right - left) {
            if (wrapsAnywhereToo) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
            }
            // A line that cannot be broken, as under ManualWrap, gets its natural width and runs
            // past the right edge; paragraph.width then carries that width into documentSize().
            line.setLineWidth(std::max(line.naturalTextWidth(), toReal(right - left)));
            if (wrapsAnywhereToo) {
                option.setWrapMode(QTextOption::WordWrap);
                layout->setTextOption(option);
            }
        }
        const LineSpace space = lineSpace(format, line, frame_.lineScale);
        // The left frame edge is subtracted here because place() adds it through the layout's
        // position.
        line.setPosition(QPointF(toReal(left - frame_.left), toReal(y - space.adjustment)));
        bottom = y + space.bottom;
        y += space.height;
        paragraph.width = std::max(paragraph.width, toFixed(line.x() + line.naturalTextWidth()) + rightMargin);
    }
    layout->endLayout();
    // Negative leading can make the advance smaller than the line. With ascent 12, descent 4 and
    // leading -2, single-spaced lines advance 14 but take 16, so two lines need 14 + 16 = 30, not
    // 28.
    paragraph.height = std::max(y, bottom);
    return paragraph;
}

// Returns the top of the paragraph, not just the gap. Neighbouring margins collapse to the larger
// one: 12 below and 8 above leave 12, not 20. Since it reads the previous paragraph's top and
// height, tops must be filled in ascending order.
EditingDocumentLayout::Fixed EditingDocumentLayout::gapBefore(std::size_t index) const
{
    if (index == 0)
        return frame_.top;
    qreal margin = std::max(paragraphs_[index].topMargin, paragraphs_[index - 1].bottomMargin);
    if (margin > 0)
        margin *= frame_.scale;
    return bottomOf(index - 1) + toFixed(margin);
}

// tops_[index] must be set first. drawParagraph and hitTest read the position from the
// QTextLayout, so both have to change together.
void EditingDocumentLayout::place(const QTextBlock& block, std::size_t index) const
{
    block.layout()->setPosition(QPointF(toReal(frame_.left), toReal(tops_[index])));
}

EditingDocumentLayout::Fixed EditingDocumentLayout::bottomOf(std::size_t index) const
{
    return tops_[index] + paragraphs_[index].height;
}

void EditingDocumentLayout::layoutWhole()
{
    frame_ = frameNow();
    const auto count = static_cast<std::size_t>(document()->blockCount());
    // Every paragraph gets an entry at once, laid out or not, so the vector's size can later be
    // compared with the block count to see how many paragraphs a change added.
    paragraphs_.assign(count, {});
    tops_.assign(count, 0);
    laidOut_ = 0;
    stepCharacters_ = firstStepCharacters;
    layoutStep();
}

// Lays out the next stepCharacters_ of text (at least a paragraph) and doubles the step; the
// rest waits for the event loop.
void EditingDocumentLayout::layoutStep()
{
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(laidOut_));
    const int end = block.isValid() ? block.position() + stepCharacters_ : 0;
    std::size_t until = laidOut_;
    // A paragraph counts if it starts before the end. With a step of 1000 and paragraphs of 400,
    // those starting at 0, 400 and 800 are taken, so a step may run past its size but does not
    // split a paragraph.
    for (QTextBlock next = block; next.isValid() && next.position() < end; next = next.next())
        ++until;
    layoutMore(std::max(until, laidOut_ + 1), block);
    stepCharacters_ = std::min(largestStepCharacters, stepCharacters_ * 2);
    if (laidOut_ < paragraphs_.size())
        stepTimer_.start(0, this);
    else
        stepTimer_.stop();
}

// Lays out the paragraphs from the first not laid out up to until, block being the first's.
void EditingDocumentLayout::layoutMore(std::size_t until, QTextBlock block) const
{
    // Callers may ask for more paragraphs than there are. The block passed in must be number
    // laidOut_, or lines and entries would no longer match.
    until = std::min(until, paragraphs_.size());
    for (; laidOut_ < until && block.isValid(); ++laidOut_, block = block.next()) {
        // The order matters: gapBefore needs this paragraph's margins, and place needs its top.
        paragraphs_[laidOut_] = layoutParagraph(block);
        tops_[laidOut_] = gapBefore(laidOut_);
        place(block, laidOut_);
    }
}

void EditingDocumentLayout::ensureLaidOutTo(Fixed y) const
{
    // Goes on until the last finished paragraph ends below y, or the text ends. The new size is
    // not reported here; the pending timer step does that.
    while (laidOut_ < paragraphs_.size() && (laidOut_ == 0 || bottomOf(laidOut_ - 1) <= y))
        layoutMore(laidOut_ + neededStepParagraphs, document()->findBlockByNumber(static_cast<int>(laidOut_)));
}

void EditingDocumentLayout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != stepTimer_.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    // If drawing or a query has finished the layout meanwhile, this step finds no block, stops the
    // timer and still reports the size.
    layoutStep();
    reportSize();
}

// Lays out paragraphs first to last again; says whether any of them now takes other space.
bool EditingDocumentLayout::relayout(std::size_t first, std::size_t last)
{
    bool moved = false;
    QTextBlock block = document()->findBlockByNumber(static_cast<int>(first));
    for (std::size_t i = first; i <= last && i < laidOut_ && block.isValid(); ++i, block = block.next()) {
        // Runs for every paragraph in the range, even once one has moved. The tops stay as they
        // were, so after a true result the caller must run placeFrom.
        const Paragraph laid = layoutParagraph(block);
        moved = moved || !laid.sameSpace(paragraphs_[i]);
        paragraphs_[i] = laid;
        place(block, i);
    }
    return moved;
}

// Gives every laid-out paragraph from index on its place again.
void EditingDocumentLayout::placeFrom(std::size_t index) const
{
    QTextBlock block = document()->findBlockByNumber(static_cast<int>(index));
    for (std::size_t i = index; i < laidOut_ && block.isValid(); ++i, block = block.next()) {
        // Only positions change here, no lines are broken again, which keeps an edit near the top
        // of a long text cheap.
        tops_[i] = gapBefore(i);
        place(block, i);
    }
}

// Paragraphs first to last (in the new numbering) replace the changed ones, added more of them
// than before; those not laid out yet wait for their step.
void EditingDocumentLayout::takeChange(std::size_t first, std::size_t last, std::ptrdiff_t added)
{
    const auto firstAt = paragraphs_.begin() + static_cast<std::ptrdiff_t>(first);
    // Pressing Enter in paragraph 3 gives first 3, last 4 and added 1, so oldEnd is 4: entry 3 is
    // replaced by two. Joining 3 and 4 gives first and last 3, added -1 and oldEnd 5: two entries
    // become one.
    const std::size_t oldEnd = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last + 1) - added);
    const std::size_t newEnd = last + 1;
    const std::size_t oldLaidOut = laidOut_;
    paragraphs_.erase(firstAt, paragraphs_.begin() + static_cast<std::ptrdiff_t>(oldEnd));
    paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first), newEnd - first, Paragraph {});
    tops_.resize(paragraphs_.size());
    if (oldEnd <= oldLaidOut) {
        // The caller places them and every later one.
        laidOut_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldLaidOut) + added);
        relayout(first, last);
    } else if (first < oldLaidOut) {
        // The change crosses the end of the finished part, so that part is cut back to the first
        // changed paragraph and extended over the new ones. The timer continues from there.
        laidOut_ = first;
        layoutMore(newEnd, document()->findBlockByNumber(static_cast<int>(first)));
        stepTimer_.start(0, this);
    }
}

void EditingDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (document()->pageSize().isNull()) {
        // Nothing is laid out without a page: the first change with one lays everything out.
        paragraphs_.clear();
        return;
    }
    const auto count = static_cast<std::size_t>(document()->blockCount());
    QTextBlock first = document()->findBlock(from);
    QTextBlock last = document()->findBlock(from + charsAdded);
    if (!first.isValid())
        first = document()->lastBlock();
    if (!last.isValid())
        last = document()->lastBlock();
    const auto firstIndex = static_cast<std::size_t>(first.blockNumber());
    const auto lastIndex = static_cast<std::size_t>(last.blockNumber());
    // Signed, since a deletion makes it negative; paragraphs_ still has the number of paragraphs
    // from before the change.
    const std::ptrdiff_t added = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(paragraphs_.size());
    // The last test catches a reported range too small for the change in count: with first and
    // last both 5 and 3 added, the old range would end at 3, before its start, and takeChange
    // could not erase it.
    const bool whole = (charsRemoved == 0 && charsAdded == document()->characterCount()) || paragraphs_.empty()
        || frameNow() != frame_ || static_cast<std::ptrdiff_t>(lastIndex) - added < static_cast<std::ptrdiff_t>(firstIndex) - 1;
    if (whole) {
        layoutWhole();
        reportSize();
        emit update(QRectF(0, 0, INT_MAX, INT_MAX));
        return;
    }
    bool moved = added != 0;
    if (moved)
        takeChange(firstIndex, lastIndex, added);
    else
        moved = relayout(firstIndex, lastIndex);
    // The change lies wholly in the part still waiting, which has no valid tops; the steps will
    // reach it.
    if (firstIndex >= laidOut_)
        return;
    if (moved)
        placeFrom(firstIndex);
    reportSize();
    const qreal top = toReal(tops_[firstIndex]);
    // If paragraphs moved, everything below is repainted; otherwise only the changed ones, as far
    // as they are laid out.
    const qreal bottom = moved ? qreal(INT_MAX) : toReal(bottomOf(std::min(lastIndex, laidOut_ - 1)));
    emit update(QRectF(0, top, INT_MAX, bottom - top + 1));
}

std::size_t EditingDocumentLayout::firstEndingBelow(Fixed y) const
{
    // A binary search, which relies on bottoms not decreasing. With bottoms 20, 50 and 90, y = 50
    // gives index 1, as touching counts; below them all it gives laidOut_.
    std::size_t low = 0;
    std::size_t high = laidOut_;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (bottomOf(middle) < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t EditingDocumentLayout::lastStartingAbove(Fixed y) const
{
    const auto end = tops_.begin() + static_cast<std::ptrdiff_t>(laidOut_);
    // A paragraph starting exactly at y counts: with tops 4, 30 and 60, y = 30 gives 1, and y = 2,
    // above them all, gives 0.
    const auto after = std::upper_bound(tops_.begin(), end, y);
    return after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin() - 1);
}

QSizeF EditingDocumentLayout::documentSize() const
{
    // Covers the finished part only, so the height grows with each step. The width is at least the
    // page's and grows if a line runs over.
    Fixed width = frame_.right - frame_.left;
    for (std::size_t i = 0; i < laidOut_; ++i)
        width = std::max(width, paragraphs_[i].width);
    const Fixed height = (laidOut_ == 0 ? frame_.top : bottomOf(laidOut_ - 1)) + frame_.bottomInset;
    return {toReal(width + frame_.left + frame_.rightInset), toReal(height)};
}

void EditingDocumentLayout::reportSize()
{
    const QSizeF size = documentSize();
    if (size == reportedSize_)
        return;
    reportedSize_ = size;
    emit documentSizeChanged(size);
}

QRectF EditingDocumentLayout::frameBoundingRect(QTextFrame* frame) const
{
    return frame == document()->rootFrame() ? QRectF(QPointF(), documentSize()) : QRectF();
}

QRectF EditingDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || !block.isVisible() || paragraphs_.empty())
        return {};
    const auto index = static_cast<std::size_t>(block.blockNumber());
    // Lays out everything up to the block asked for, because its top depends on all paragraphs
    // before it.
    if (index >= laidOut_)
        layoutMore(index + 1, document()->findBlockByNumber(static_cast<int>(laidOut_)));
    if (index >= laidOut_)
        return {};
    QRectF rect = block.layout()->boundingRect();
    rect.moveTopLeft(QPointF(toReal(frame_.left), toReal(tops_[index])));
    return rect;
}

int EditingDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    // Rounds the point to the same 64ths as the stored positions, so comparisons at an edge agree.
    const QPointF at(toReal(toFixed(point.x())), toReal(toFixed(point.y())));
    ensureLaidOutTo(toFixed(at.y()));
    if (laidOut_ == 0)
        return accuracy == Qt::ExactHit ? -1 : 0;
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(lastStartingAbove(toFixed(at.y()))));
    QTextLayout* layout = block.layout();
    const QRectF rect = layout->boundingRect().translated(layout->position());
    int position = block.position();
    bool exact = false;
    bool inside = false;
    if (at.y() > rect.bottom()) {
        // Below the text, in the gap before the next paragraph, the result is that next
        // paragraph's start: position 10 and length 6 give 16. After the last one, the clamp at
        // the end brings it back.
        position += block.length();
    } else if (at.y() >= rect.top()) {
        inside = true;
        const QPointF within = at - layout->position();
        int offset = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineRect = line.naturalTextRect();
            if (lineRect.top() > within.y()) {
                offset = std::min(offset, line.textStart());
            } else if (lineRect.bottom() <= within.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                exact = lineRect.left() <= within.x() && lineRect.right() >= within.x();
                offset = line.xToCursor(within.x(),
                    accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        position += offset;
    }
    if (accuracy == Qt::ExactHit && !exact)
        return -1;
    // Offsets inside a line count input method text that the document does not hold yet, so the
    // limit is raised by its length.
    int lastPosition = document()->rootFrame()->lastPosition();
    if (inside)
        lastPosition += static_cast<int>(layout->preeditAreaText().size());
    return std::clamp(position, 0, lastPosition);
}

void EditingDocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (paragraphs_.empty())
        return;
    const bool clipped = context.clip.isValid();
    // With a clip, layout goes only as far as its bottom edge; without one, the whole rest is laid
    // out before drawing.
    if (clipped)
        ensureLaidOutTo(toFixed(context.clip.bottom()));
    else
        layoutMore(paragraphs_.size(), document()->findBlockByNumber(static_cast<int>(laidOut_)));
    const QRectF frameClip
        = QRectF(QPointF(), documentSize()).adjusted(toReal(frame_.leftMargin), 0, -toReal(frame_.rightMargin), 0);
    const QRectF clip = clipped ? context.clip & frameClip : frameClip;
    std::size_t index = clipped ? firstEndingBelow(toFixed(context.clip.top())) : 0;
    for (QTextBlock block = document()->findBlockByNumber(static_cast<int>(index)); index < laidOut_ && block.isValid();
         ++index, block = block.next()) {
        if (clipped && toReal(tops_[index]) > context.clip.bottom())
            break;
        drawParagraph(painter, context, block, clip);
    }
}

void EditingDocumentLayout::drawParagraph(
    QPainter* painter, const PaintContext& context, const QTextBlock& block, const QRectF& clip) const
{
    const QTextLayout* layout = block.layout();
    const QRectF rect = layout->boundingRect().translated(layout->position());
    if (!block.isVisible()
        || (context.clip.isValid() && (rect.bottom() < context.clip.y() || rect.top() > context.clip.bottom())))
        return;
    const QBrush background = block.blockFormat().background();
    if (background != Qt::NoBrush) {
        painter->save();
        // Ties a patterned or textured background to the paragraph's corner instead of the
        // painter's origin.
        painter->setBrushOrigin(rect.topLeft());
        painter->fillRect(rect, background);
        painter->restore();
    }
    const int start = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection& range : context.selections) {
        // Offsets are relative to the paragraph and may reach outside it: a selection from 8 to 13
        // over a paragraph at 10 becomes start -2, length 5.
        const int selectionStart = range.cursor.selectionStart() - start;
        const int selectionEnd = range.cursor.selectionEnd() - start;
        if (selectionStart < length && selectionEnd > 0 && selectionEnd > selectionStart) {
            selections.append({selectionStart, selectionEnd - selectionStart, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
            && block.contains(range.cursor.position())) {
            // A whole-width selection marks the cursor's line.
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
            int lineLength = line.textLength();
            // On the paragraph's last line the range also takes in the separator: with length 6, a
            // line starting at 3 with 2 characters gets 3.
            if (line.textStart() + lineLength == length - 1)
                ++lineLength;
            selections.append({line.textStart(), lineLength, range.format});
        }
    }
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(), selections, clip);
    // Positions below -1 encode a cursor inside input method text: -2 is its start and -5 is three
    // characters in.
    const bool preeditCursor = context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty();
    if ((context.cursorPosition >= start && context.cursorPosition < start + length) || preeditCursor) {
        const int cursor = preeditCursor ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                                         : context.cursorPosition - start;
        layout->drawCursor(painter, QPointF(), cursor, cursorWidth_);
    }
    painter->setPen(pen);
}

} // namespace keldra
