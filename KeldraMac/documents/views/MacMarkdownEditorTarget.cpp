/*
 * Types Markdown marks into a plain-text editor, whichever of the two Qt text widgets holds it.
 * The constructor used decides which pointer is set, and the small cursor and read-only helpers
 * branch on it, so the edits themselves work on a QTextCursor alone. That cursor is a copy: an
 * edit through it changes the document at once, but the widget's caret and selection move when
 * setCursor hands it back.
 */
#include "documents/views/MacMarkdownEditorTarget.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace keldra {

namespace {

// An empty result means the format puts no mark around text; apply then tries the line prefix, and
// after that the link.
QString inlineMark(MarkdownFormat format)
{
    switch (format) {
    case MarkdownFormat::bold:
        return QStringLiteral("**");
    case MarkdownFormat::italic:
        return QStringLiteral("*");
    case MarkdownFormat::strikethrough:
        return QStringLiteral("~~");
    case MarkdownFormat::code:
        return QStringLiteral("`");
    default:
        return {};
    }
}

QString linePrefix(MarkdownFormat format)
{
    switch (format) {
    case MarkdownFormat::heading1:
        return QStringLiteral("# ");
    case MarkdownFormat::heading2:
        return QStringLiteral("## ");
    case MarkdownFormat::heading3:
        return QStringLiteral("### ");
    case MarkdownFormat::bulletList:
        return QStringLiteral("- ");
    case MarkdownFormat::numberedList:
        return QStringLiteral("1. ");
    case MarkdownFormat::blockquote:
        return QStringLiteral("> ");
    default:
        return {};
    }
}

} // namespace

MacMarkdownEditorTarget::MacMarkdownEditorTarget(QPlainTextEdit& editor)
    : MacEditorCommandTarget(&editor)
    , plain_(&editor)
{
    textView = editor.document();
}

MacMarkdownEditorTarget::MacMarkdownEditorTarget(QTextEdit& editor)
    : MacEditorCommandTarget(&editor)
    , rich_(&editor)
{
    textView = editor.document();
}

QTextCursor MacMarkdownEditorTarget::cursor() const
{
    // Once the widget is destroyed its QPointer reads null: the cursor is then a null one and
    // isReadOnly answers true, and either stops apply.
    return plain_ ? plain_->textCursor() : rich_ ? rich_->textCursor() : QTextCursor();
}

bool MacMarkdownEditorTarget::isReadOnly() const
{
    return plain_ ? plain_->isReadOnly() : rich_ ? rich_->isReadOnly() : true;
}

void MacMarkdownEditorTarget::setCursor(const QTextCursor& cursor)
{
    if (plain_)
        plain_->setTextCursor(cursor);
    else if (rich_)
        rich_->setTextCursor(cursor);
}

void MacMarkdownEditorTarget::setReadOnly(bool readOnly)
{
    if (plain_)
        plain_->setReadOnly(readOnly);
    else if (rich_)
        rich_->setReadOnly(readOnly);
}

void MacMarkdownEditorTarget::apply(MarkdownFormat format)
{
    QTextCursor cursor = this->cursor();
    if (cursor.isNull() || isReadOnly())
        return;
    const QString selected = cursor.selectedText();
    cursor.beginEditBlock();
    if (const QString mark = inlineMark(format); !mark.isEmpty()) {
        // insertText replaces the selection. With "word" selected from 10 to 14, bold writes 8
        // characters and leaves the cursor at 18; end is 16, and the selection runs from 12 to 16.
        // With nothing selected at 10, "****" is written and the caret goes to 12.
        cursor.insertText(mark + selected + mark);
        // The marked text stays selected, and an empty pair takes the caret, so typing lands inside.
        const int end = cursor.position() - int(mark.size());
        cursor.setPosition(end - int(selected.size()));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else if (const QString prefix = linePrefix(format); !prefix.isEmpty()) {
        // Moving without KeepAnchor drops the selection, so the prefix replaces nothing; it goes
        // before the paragraph that holds the cursor's position.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertText(prefix);
    } else if (format == MarkdownFormat::link) {
        cursor.insertText(QStringLiteral("[") + selected + QStringLiteral("]()"));
        // One step back from the end puts the caret between the parentheses, where the address is
        // typed.
        cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    cursor.endEditBlock();
    setCursor(cursor);
    // A toolbar click may have taken the focus; typing goes on in the editor.
    if (plain_)
        plain_->setFocus(Qt::OtherFocusReason);
    else if (rich_)
        rich_->setFocus(Qt::OtherFocusReason);
}

void MacMarkdownEditorTarget::resignFocus()
{
    if (plain_)
        plain_->clearFocus();
    else if (rich_)
        rich_->clearFocus();
}

// One edit block, so a single undo brings the earlier text back; a read-only editor is opened for
// the change and closed again.
bool MacMarkdownEditorTarget::replaceEditorText(const QString& markdown)
{
    QTextCursor cursor = this->cursor();
    if (cursor.isNull())
        return false;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(false);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(markdown);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::End);
    setCursor(cursor);
    setReadOnly(wasReadOnly);
    return true;
}

} // namespace keldra
