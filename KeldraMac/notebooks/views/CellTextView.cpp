/*
 * A plain-text editor that reports the height its text needs, marks matching brackets, can number
 * its lines and turns some keys into commands or computed edits. actionFor classifies each key;
 * commands go to onCommand_, while TextEdit works out newlines, indents and pairs, and apply
 * writes them to the document. The viewport margins hold the gutter and insets, and both layout
 * and measuring take the text width from containerWidthForFrame, so the reported height matches
 * the wrapping. Positions in text() are document positions, which apply and the bracket marks
 * depend on.
 */
#include "notebooks/views/CellTextView.h"

#include "notebooks/TextEdit.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// The code font's size times 1.4: the least a text's lines count for when sizing.
constexpr qreal cellTextSmallestLineHeight = 12 * 1.4;
constexpr qreal cellTextBracketMarkAlpha = 0.5;

// The system face, its digits drawn at one width so that numbers line up at their right edge.
QFont cellTextLineNumberFont()
{
    return Fonts::system(10);
}

bool isCellTextBracket(QChar c)
{
    return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}';
}

} // namespace

// The strip left of the text where the line numbers are drawn; clicks pass to the view.
class CellTextView::Gutter : public QWidget {
public:
    // A child of the view rather than of its viewport, so it can lie in the left margin and does
    // not move when the text scrolls.
    explicit Gutter(CellTextView* view) : QWidget(view), view_(view)
    {
        setObjectName(QStringLiteral("cellTextGutter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The view does the drawing because the block geometry it needs comes from protected
        // members of QPlainTextEdit.
        view_->paintLineNumbers(painter);
    }

private:
    CellTextView* view_;
};

CellTextView::CellTextView(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this))
{
    setObjectName(QStringLiteral("cellTextView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The insets come from the viewport margins alone; a document margin would add space that the
    // height calculations do not count.
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the height would not follow the
    // wrapping.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The signal comes when the text scrolls or needs repainting, so the numbers move along with
    // their lines.
    connect(this, &QPlainTextEdit::updateRequest, gutter_, [this] { gutter_->update(); });
    layOutMargins();
}

// The delegate goes first: it hears of the view's signals, which must not reach a view half gone.
CellTextView::~CellTextView()
{
    delete delegate_;
}

void CellTextView::setShowsLineNumbers(bool shows)
{
    if (shows == showsLineNumbers_)
        return;
    showsLineNumbers_ = shows;
    layOutMargins();
    // A gutter of another width changes the width left for the text, and with it the wrapping and
    // the height, so the parent layout has to ask again.
    updateGeometry();
}

void CellTextView::setDelegate(QObject* delegate)
{
    // The view owns its delegate and deletes the one it replaces; without this check, setting the
    // same one again would delete it and then keep using it. Null just removes the delegate.
    if (delegate_ == delegate)
        return;
    delete delegate_;
    delegate_ = delegate;
    if (delegate_)
        delegate_->setParent(this);
}

QString CellTextView::text() const
{
    // toPlainText would turn non-breaking spaces into ordinary ones. The raw text keeps them, and
    // swapping each paragraph separator for one newline leaves every position unchanged.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

TextRange CellTextView::selection() const
{
    const QTextCursor cursor = textCursor();
    // selectionStart is the lower end whichever way the selection was made, so the length is never
    // negative.
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void CellTextView::replaceText(const QString& text)
{
    const int caret = textCursor().position();
    // Stays set until the caret is back in place, so it also covers the signals sent by
    // setPlainText and setTextCursor.
    replacingText_ = true;
    setPlainText(text);
    QTextCursor cursor = textCursor();
    // characterCount includes the final paragraph separator, so the last caret position is one
    // less. With the caret at 10 and a new text "abc", the count is 4 and the caret lands at 3.
    cursor.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(cursor);
    replacingText_ = false;
}

void CellTextView::apply(const TextEdit& edit)
{
    // A range that does not fit is refused whole, caret included: in a text of 3 characters, start
    // 2 with length 2 reaches 4 and nothing happens.
    const qsizetype end = document()->characterCount() - 1;
    const TextRange range = edit.range;
    if (range.start < 0 || range.length < 0 || range.start + range.length > end)
        return;
    // An edit with an empty range and no replacement only moves the caret, which a read-only view
    // allows too.
    if (range.length > 0 || !edit.replacement.isEmpty()) {
        if (isReadOnly())
            return;
        QTextCursor change(document());
        // The edit block makes the removal and the insertion a single undo step.
        change.beginEditBlock();
        change.setPosition(static_cast<int>(range.start));
        change.setPosition(static_cast<int>(range.start + range.length), QTextCursor::KeepAnchor);
        change.insertText(edit.replacement);
        change.endEditBlock();
    }
    QTextCursor caret = textCursor();
    // Clamped against the length after the change, since the edit's cursor refers to the new text.
    caret.setPosition(static_cast<int>(std::clamp<qsizetype>(edit.cursor, 0, document()->characterCount() - 1)));
    setTextCursor(caret);
}

void CellTextView::updateBracketMarks()
{
    markedBrackets_.clear();
    const QTextCursor cursor = textCursor();
    const qsizetype caret = cursor.position();
    // Looks at just the two characters around the caret first, so that most caret moves need no
    // copy of the whole text.
    const bool besideBracket = !cursor.hasSelection()
        && ((caret > 0 && isCellTextBracket(document()->characterAt(static_cast<int>(caret - 1))))
            || isCellTextBracket(document()->characterAt(static_cast<int>(caret))));
    if (besideBracket) {
        const QString text = this->text();
        // The bracket before the caret goes first: in "f(x)" with the caret at 4, the one at 3 is
        // marked with its partner at 1. The bracket after the caret is tried when the one before
        // has no match.
        if (const std::optional<qsizetype> before = caret > 0 ? TextEdit::matchingBracket(text, caret - 1) : std::nullopt)
            markBracketPair(caret - 1, *before);
        else if (const std::optional<qsizetype> after = TextEdit::matchingBracket(text, caret))
            markBracketPair(caret, *after);
    }
    QList<QTextEdit::ExtraSelection> marks;
    QColor background = palette().color(QPalette::Highlight);
    background.setAlphaF(cellTextBracketMarkAlpha);
    for (const TextRange& range : std::as_const(markedBrackets_)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(static_cast<int>(range.start));
        mark.cursor.setPosition(static_cast<int>(range.start + range.length), QTextCursor::KeepAnchor);
        mark.format.setBackground(background);
        marks.append(mark);
    }
    // This replaces the view's whole list of extra selections, so an empty list clears the earlier
    // marks.
    setExtraSelections(marks);
}

void CellTextView::markBracketPair(qsizetype at, qsizetype partner)
{
    markedBrackets_ = {{at, 1}, {partner, 1}};
}

QPointF CellTextView::textContainerOrigin() const
{
    return {gutterWidth(), verticalInset};
}

qreal CellTextView::textContainerWidth() const
{
    return containerWidthForFrame(width());
}

qreal CellTextView::gutterWidth() const
{
    return showsLineNumbers_ ? gutterWithLineNumbers : leftMarginWithoutLineNumbers;
}

qreal CellTextView::containerWidthForFrame(qreal frameWidth) const
{
    return std::max(smallestContainerWidth, frameWidth - gutterWidth() - rightMargin);
}

// The viewport is the text container: it starts after the gutter and the top inset, and stays at
// least the smallest container wide, past the view's right edge when the view is narrower.
void CellTextView::layOutMargins()
{
    const int left = static_cast<int>(gutterWidth());
    const int right = width() - left - static_cast<int>(containerWidthForFrame(width()));
    const int inset = static_cast<int>(verticalInset);
    // New margins can resize the viewport, which leads back here through resizeEvent; leaving
    // equal margins alone lets that settle.
    if (viewportMargins() != QMargins(left, inset, right, inset))
        setViewportMargins(left, inset, right, inset);
    gutter_->setGeometry(0, 0, left, height());
    gutter_->setVisible(showsLineNumbers_);
}

qreal CellTextView::intrinsicHeight() const
{
    // The layout of a QPlainTextEdit gives its document size in lines, not pixels, so the heights
    // of the blocks are added up instead. An empty text still counts as one line of 16.8.
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    qreal used = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        used += layout->blockBoundingRect(block).height();
    return std::max(used, cellTextSmallestLineHeight) + 2 * verticalInset;
}

qreal CellTextView::heightForFrameWidth(qreal width) const
{
    // The live layout can answer only for the width it is laid out at, so both the asked width and
    // the viewport must agree with it.
    if (std::abs(width - this->width()) < 0.5 && viewport()->width() == static_cast<int>(textContainerWidth()))
        return intrinsicHeight();
    // Laid out as the document's own layout would lay the lines out at that width.
    const qreal lineWidth = containerWidthForFrame(width);
    const QTextOption option = document()->defaultTextOption();
    qreal used = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // A separate layout for each block leaves the visible one untouched, so a parent can try
        // several widths without disturbing the view.
        QTextLayout layout(block.text(), document()->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            used += line.height();
        }
        layout.endLayout();
    }
    return std::max(used, cellTextSmallestLineHeight) + 2 * verticalInset;
}

QSize CellTextView::sizeHint() const
{
    // Rounded up, since cutting off a fraction would leave the last line short of room.
    return {QPlainTextEdit::sizeHint().width(), static_cast<int>(std::ceil(intrinsicHeight()))};
}

QSize CellTextView::minimumSizeHint() const
{
    return {0, static_cast<int>(std::ceil(cellTextSmallestLineHeight + 2 * verticalInset))};
}

int CellTextView::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(heightForFrameWidth(width)));
}

std::vector<CellTextView::LineNumber> CellTextView::lineNumbers() const
{
    std::vector<LineNumber> numbers;
    if (!showsLineNumbers_)
        return numbers;
    const QFont font = cellTextLineNumberFont();
    const QFontMetricsF metrics(font);
    const QPointF offset = contentOffset();
    int number = 1;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next(), ++number) {
        // A line that wraps over several rows is numbered at its first row.
        QRectF fragment = blockBoundingGeometry(block).translated(offset);
        if (block.layout() && block.layout()->lineCount() > 0) {
            const QTextLine first = block.layout()->lineAt(0);
            fragment = QRectF(fragment.left(), fragment.top() + first.y(), first.width(), first.height());
        }
        const QString label = QString::number(number);
        const qreal labelWidth = EqualDigits::width(font, label);
        // Block positions count from the viewport's top, which lies verticalInset below the
        // gutter's. The number is centred on its row: 12 high on a row of 20, it starts 4 further
        // down.
        const qreal top = verticalInset + fragment.top() + (fragment.height() - metrics.height()) / 2;
        numbers.push_back({number, QRectF(lineNumbersRightEdge - labelWidth, top, labelWidth, metrics.height())});
    }
    return numbers;
}

void CellTextView::paintLineNumbers(QPainter& painter) const
{
    painter.setFont(cellTextLineNumberFont());
    painter.setPen(Palette::tertiaryLabel());
    for (const LineNumber& line : lineNumbers())
        EqualDigits::draw(painter, line.rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line.number));
}

CellTextView::KeyAction CellTextView::actionFor(const QKeyEvent& event) const
{
    // During a composition, Return, Tab and Escape belong to the input method, so no key is taken
    // then.
    if (hasMarkedText())
        return KeyAction::standard;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift is tested first, so Ctrl-Shift-Return gives runAndNext and not run.
        if (modifiers & Qt::ShiftModifier)
            return KeyAction::runAndNext;
        return modifiers & Qt::ControlModifier ? KeyAction::run : KeyAction::newline;
    // Ctrl is the command key here, and Ctrl-Tab stays the window's, as Command-Tab never
    // reaches a view.
    case Qt::Key_Tab:
        if (modifiers & Qt::ControlModifier)
            return KeyAction::standard;
        return modifiers & Qt::ShiftModifier ? KeyAction::outdent : KeyAction::indent;
    // Qt usually reports Shift-Tab as this key of its own, so it has to give the same result as
    // Tab with Shift.
    case Qt::Key_Backtab:
        return modifiers & Qt::ControlModifier ? KeyAction::standard : KeyAction::outdent;
    case Qt::Key_Escape:
        return KeyAction::leave;
    default:
        return KeyAction::standard;
    }
}

bool CellTextView::hasMarkedText() const
{
    const QTextBlock block = textCursor().block();
    // Text being composed sits in the block's layout and is not yet part of the document, so
    // text() does not show it.
    return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

void CellTextView::send(NotebookCommand command)
{
    if (onCommand_)
        onCommand_(command);
}

bool CellTextView::typePaired(const QString& typed)
{
    // Keys such as the arrows carry no text, and a character outside the basic plane takes two
    // QChars; both are left to the caller's standard path.
    if (typed.size() != 1)
        return false;
    const std::optional<TextEdit> edit = TextEdit::pairing(typed.at(0), text(), selection());
    if (!edit)
        return false;
    apply(*edit);
    return true;
}

// The keys the view takes come before any shortcut of the window.
bool CellTextView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
    // then classifies by the same actionFor.
    if (event->type() == QEvent::ShortcutOverride && actionFor(*static_cast<QKeyEvent*>(event)) != KeyAction::standard) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CellTextView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (!focusWhenShown_)
        return;
    // Cleared at once, so a later showing does not take the focus again unless it is asked for
    // anew.
    focusWhenShown_ = false;
    // Once the showing is over; the view may be gone or moved to another window by then.
    const QPointer<QWidget> shownIn = window();
    QTimer::singleShot(0, this, [this, shownIn] {
        if (shownIn && window() == shownIn)
            setFocus(Qt::OtherFocusReason);
    });
}

void CellTextView::resizeEvent(QResizeEvent* event)
{
    // The margins depend on the view's width, so they are brought up to date before the base class
    // handles the resize.
    layOutMargins();
    QPlainTextEdit::resizeEvent(event);
    // A line typed before the view grew scrolled the text up by a line; grown to hold it all, the
    // view shows it from the top again.
    if (intrinsicHeight() <= height())
        verticalScrollBar()->setValue(0);
}

void CellTextView::keyPressEvent(QKeyEvent* event)
{
    switch (actionFor(*event)) {
    case KeyAction::run:
        send(NotebookCommand::run);
        break;
    case KeyAction::runAndNext:
        send(NotebookCommand::runAndNext);
        break;
    case KeyAction::leave:
        send(NotebookCommand::leave);
        break;
    case KeyAction::newline:
        // In a read-only view the key is still taken, but apply leaves the text as it is.
        apply(TextEdit::newline(text(), selection(), language_));
        break;
    case KeyAction::indent:
    case KeyAction::outdent:
        apply(TextEdit::indent(text(), selection(), actionFor(*event) == KeyAction::outdent));
        break;
    case KeyAction::standard:
        // Pairing is tried only for plain typing. The base class handles the rest and decides for
        // itself whether the event is accepted, hence the return that skips accept below.
        if (hasMarkedText() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) || !typePaired(event->text())) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        break;
    }
    // Keeps a handled key from going on to the parent widgets.
    event->accept();
}

// An input method's single committed character pairs as a typed one does; its compositions and
// replacements take the standard path.
void CellTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const bool plainCommit = event->preeditString().isEmpty() && event->attributes().isEmpty()
        && event->replacementLength() == 0 && event->commitString().size() == 1;
    if (plainCommit) {
        if (const std::optional<TextEdit> edit = TextEdit::pairing(event->commitString().at(0), text(), selection())) {
            // An empty event ends any composition still shown, and does so before the edit changes
            // the text around it. A character with no pairing goes to the base class with its own
            // event.
            QInputMethodEvent endComposition;
            QPlainTextEdit::inputMethodEvent(&endComposition);
            apply(*edit);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace keldra
