#include "speech/views/DictationInserter.h"

#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace keldra {

DictationInserter::DictationInserter(QTextEdit* textView) : textView_(textView)
{
    if (!textView_)
        return;
    anchorAtCaret();
    // A keystroke merged into the live step adds no level; any other edit does, or clears the
    // history: then undo would take back something else, and the live step is no longer its latest.
    QTextDocument* document = textView_->document();
    watch_ = QObject::connect(document, &QTextDocument::undoCommandAdded, document, [this] {
        if (!writing_)
            liveUndoDepth_ = -1;
    });
}

DictationInserter::~DictationInserter()
{
    QObject::disconnect(watch_);
}

bool DictationInserter::writable() const
{
    return textView_ && !textView_->isReadOnly();
}

QString DictationInserter::text() const
{
    return textView_ ? textView_->document()->toPlainText() : QString();
}

// The phrase starts at the end of the selection, and its words look as typing there would make
// them: the editor's typing format, not that of the character before (a list's marker has its own).
void DictationInserter::anchorAtCaret()
{
    anchor_ = std::min(static_cast<int>(text().size()), textView_->textCursor().selectionEnd());
    typing_ = textView_->currentCharFormat();
}

// A space unless the anchor starts the text or follows white space or half of a surrogate pair.
QString DictationInserter::separator() const
{
    const QString current = text();
    if (anchor_ <= 0 || current.size() < anchor_)
        return {};
    const QChar before = current.at(anchor_ - 1);
    if (before.isSurrogate() || before.isSpace())
        return {};
    return QStringLiteral(" ");
}

bool DictationInserter::stillShown() const
{
    const QString current = text();
    return current.size() >= anchor_ + shown_.size() && QStringView(current).mid(anchor_, shown_.size()) == shown_;
}

void DictationInserter::resynchronise()
{
    if (stillShown() || !textView_)
        return;
    anchorAtCaret();
    shown_.clear();
    liveUndoDepth_ = -1;
}

// Takes back the live step, which may hold the user's typing that Qt merged into it; that typing
// is written again as a step of its own, so that undo never brings back the live words.
void DictationInserter::undoLiveStep()
{
    QTextDocument* document = textView_->document();
    const QString before = text();
    const QString wanted = before.left(anchor_) + before.mid(anchor_ + shown_.size());
    const QTextCharFormat typed = charFormatAfter(anchor_ + shown_.size());
    document->undo();
    document->clearUndoRedoStacks(QTextDocument::RedoStack);
    const QString now = text();
    if (now == wanted)
        return;
    int head = 0;
    while (head < now.size() && head < wanted.size() && now.at(head) == wanted.at(head))
        ++head;
    int tail = 0;
    while (tail < now.size() - head && tail < wanted.size() - head
           && now.at(now.size() - 1 - tail) == wanted.at(wanted.size() - 1 - tail))
        ++tail;
    QTextCursor cursor(document);
    cursor.setPosition(head);
    cursor.setPosition(now.size() - tail, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(wanted.mid(head, wanted.size() - head - tail), typed);
    cursor.endEditBlock();
}

QTextCharFormat DictationInserter::charFormatAfter(int position) const
{
    QTextCursor reading(textView_->document());
    reading.setPosition(std::min(position + 1, static_cast<int>(text().size())));
    return reading.charFormat();
}

void DictationInserter::replaceShown(const QString& with)
{
    QTextDocument* document = textView_->document();
    const QScopedValueRollback writing(writing_, true);
    if (!shown_.isEmpty()) {
        if (liveUndoDepth_ == document->availableUndoSteps()) {
            undoLiveStep();
        } else {
            // The user's edits came after the live words as steps of their own: only the words'
            // range is replaced, as an edit.
            QTextCursor cursor(document);
            cursor.setPosition(anchor_);
            cursor.setPosition(anchor_ + shown_.size(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    shown_.clear();
    liveUndoDepth_ = -1;
    if (with.isEmpty())
        return;
    QTextCursor cursor(document);
    cursor.setPosition(anchor_);
    cursor.beginEditBlock();
    cursor.insertText(with, typing_);
    cursor.endEditBlock();
    shown_ = with;
    liveUndoDepth_ = document->availableUndoSteps();
}

void DictationInserter::insertUndoable(const QString& words)
{
    // An edit block of its own, so that the phrase never merges into the user's typing before it.
    QTextCursor cursor(textView_->document());
    cursor.setPosition(anchor_);
    cursor.beginEditBlock();
    cursor.insertText(words, typing_);
    cursor.endEditBlock();
    anchor_ += words.size();
}

void DictationInserter::showPartial(const QString& words)
{
    if (!writable())
        return;
    resynchronise();
    replaceShown(words.isEmpty() ? QString() : separator() + words);
}

void DictationInserter::commitFinal(const QString& words)
{
    if (!writable())
        return;
    resynchronise();
    const QString written = words.isEmpty() ? QString() : separator() + words;
    replaceShown({});
    if (!written.isEmpty())
        insertUndoable(written);
}

void DictationInserter::resetPhrase()
{
    if (!textView_)
        return;
    anchorAtCaret();
    shown_.clear();
    liveUndoDepth_ = -1;
}

void DictationInserter::commitShown()
{
    if (!writable())
        return;
    resynchronise();
    const QString kept = shown_;
    replaceShown({});
    if (!kept.isEmpty())
        insertUndoable(kept);
}

} // namespace keldra
