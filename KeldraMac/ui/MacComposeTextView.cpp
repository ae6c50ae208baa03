/*
 * Keeps a plain-text editor in step with the host's text and reports the height it needs. Edits go
 * out through textEdited() and host changes come in through refresh(); isUpdating_ is shared by
 * both, so neither answers a change the other is making. Edits, refreshes, resizes and font
 * changes all call scheduleHeightUpdate(), whose timer leads to recalculateHeight().
 */
#include "ui/MacComposeTextView.h"

#include "ui/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextFrame>
#include <QTimer>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal composeHorizontalInset = 4;
constexpr qreal composeVerticalInset = 6;

} // namespace

MacComposeTextView::MacComposeTextView(Binding<QString> text, Binding<double> contentHeight, const QFont& font,
                                       Color textColor, double minHeight, double maxHeight,
                                       std::function<void()> onReturn, QWidget* parent)
    : QTextEdit(parent)
    , text_(std::move(text))
    , contentHeight_(std::move(contentHeight))
    , textColor_(std::move(textColor))
    , minHeight_(minHeight)
    , maxHeight_(maxHeight)
    , onReturn_(std::move(onReturn))
{
    setObjectName(QStringLiteral("compose-text"));
    setAccessibleName(tr("Message"));
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFont(font);
    document()->setDefaultFont(font);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The text inset lives in the document, so the text scrolls under it like the rest.
    document()->setDocumentMargin(0);
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(composeHorizontalInset);
    frame.setRightMargin(composeHorizontalInset);
    frame.setTopMargin(composeVerticalInset);
    frame.setBottomMargin(composeVerticalInset);
    document()->rootFrame()->setFrameFormat(frame);
    applyTextColor();

    // Filled before textChanged is connected, so the initial text is not written back to the
    // binding.
    setPlainText(text_.get());
    connect(this, &QTextEdit::textChanged, this, &MacComposeTextView::textEdited);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacComposeTextView::applyTextColor);
    scheduleHeightUpdate();
}

void MacComposeTextView::applyTextColor()
{
    // Starts from the current palette so that the other roles keep their colours. The text colour
    // is resolved anew on each call, which is why a change of appearance runs this again.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, textColor_.current());
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void MacComposeTextView::refresh()
{
    const QString text = text_.get();
    // The flag matters when text_.set() in textEdited() makes the host call back here: the text
    // must not be replaced in the middle of an edit.
    if (toPlainText() != text && !isUpdating_) {
        isUpdating_ = true;
        // Read before setPlainText(), which moves the caret to the start. A selection shrinks to
        // its first position.
        const int location = textCursor().selectionStart();
        setPlainText(text);
        QTextCursor cursor = textCursor();
        // QTextCursor refuses a position past the end, hence the limit: with the caret at 12 and a
        // new text of 5 characters it lands at 5, while a caret at 3 stays at 3.
        cursor.setPosition(std::min(location, int(text.size())));
        setTextCursor(cursor);
        isUpdating_ = false;
    }
    scheduleHeightUpdate();
}

void MacComposeTextView::textEdited()
{
    if (isUpdating_)
        return;
    isUpdating_ = true;
    text_.set(toPlainText());
    isUpdating_ = false;
    scheduleHeightUpdate();
}

void MacComposeTextView::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift or Alt with Return is a line break, as in other text fields; Return alone sends.
    if (isReturn && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        // The event is accepted even without a handler, so this branch never inserts a line.
        // Control with Return lands here too, as just Shift and Alt are tested.
        if (onReturn_)
            onReturn_();
        event->accept();
        return;
    }
    if (isReturn) {
        // A plain line break: Qt would otherwise put a line separator inside the paragraph.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void MacComposeTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    scheduleHeightUpdate();
}

void MacComposeTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        scheduleHeightUpdate();
}

void MacComposeTextView::scheduleHeightUpdate()
{
    // Several changes within one event share the pending measurement.
    if (heightUpdateScheduled_)
        return;
    heightUpdateScheduled_ = true;
    // Runs after the current event, so the host never resizes the field while it is updating it;
    // the timer dies with the field.
    QTimer::singleShot(0, this, [this] {
        // Cleared before measuring, because writing the height can resize the field, and that
        // resize must be able to schedule another pass.
        heightUpdateScheduled_ = false;
        recalculateHeight();
    });
}

double MacComposeTextView::measuredHeight() const
{
    // The document's size holds the text and both vertical insets.
    const double used = document()->documentLayout()->documentSize().height();
    const double height = std::ceil(used + 4);
    // With limits of 40 and 120, a document height of 52.3 gives 56.3, rounded up to 57, and one
    // of 200 gives 204, cut to 120. Should the minimum exceed the maximum, the maximum wins.
    return std::min(std::max(height, minHeight_), maxHeight_);
}

void MacComposeTextView::recalculateHeight()
{
    // The wrap width decides the number of lines, so it is set before measuring. Without a width
    // yet, the document keeps the one it had.
    if (viewport()->width() > 0)
        document()->setTextWidth(viewport()->width());
    const double height = measuredHeight();
    // Also ends the cycle of height, resize and measurement: once the measured height matches the
    // binding, nothing is written.
    if (std::abs(height - contentHeight_.get()) > 0.5)
        contentHeight_.set(height);
}

} // namespace keldra
