// The editor's formatting commands and typing rules; each change is one edit (one undo step).

#include "documents/views/MacRichTextEditor.h"

#include "documents/RichTextFormats.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <limits>

namespace keldra {

namespace {

namespace F = RichTextFormats;

// The format of every character of the selection passes the test (false for an empty one).
bool everyRun(const QTextCursor& selection, const std::function<bool(const QTextCharFormat&)>& test)
{
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    if (start == end)
        return false;
    QTextCursor probe(selection.document());
    for (QTextBlock block = selection.document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The selection is half open, so runs that only touch it don't count: for a selection
            // from 5 to 9, a run ending at 5 and one starting at 9 are both skipped.
            if (!fragment.isValid() || fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!test(fragment.charFormat()))
                return false;
        }
    }
    // A selection that covers only paragraph ends has no run to fail the test and answers true, so
    // the toggles take it as already set.
    return true;
}

// The next marker after a list item's: an unchecked task after a task, a bullet after a bullet,
// the number plus one after a number (1 when it has no number or the next one would not fit).
QString nextMarker(const MacRichTextEditor::Line& line)
{
    if (line.blockType == RichBlockType::bulletList) {
        // A task marker is exactly a box and a tab. Checked or not, it is followed by an unchecked
        // box, so a new task never starts out done.
        if (line.marker.size() == 2 && line.marker[1] == u'\t'
            && (line.marker[0] == F::checked || line.marker[0] == F::unchecked))
            return QString(F::unchecked) + u'\t';
        return QString(F::bullet) + u'\t';
    }
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps the count to ASCII
    // digits.
    while (digits < line.marker.size() && line.marker[digits].isDigit() && line.marker[digits].unicode() < 128)
        ++digits;
    bool ok = false;
    const qlonglong number = line.marker.left(digits).toLongLong(&ok);
    // "9.\t" gives 10. With no digits, or with more than a qlonglong holds, toLongLong clears ok
    // and the count starts again at 1; the largest value also gives 1, because adding to it would
    // overflow.
    const qlonglong next = ok && number < std::numeric_limits<qlonglong>::max() ? number + 1 : 1;
    return QString::number(next) + QStringLiteral(".\t");
}

QString trimmedOfBlanks(const QString& text)
{
    // Only spaces and tabs count as blank. QString::trimmed would also take line separators and
    // non-breaking spaces, and an item holding just those would then pass for empty.
    static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    return QString(text).remove(blanks);
}

// Writes a paragraph again in another look: its text (not its line end) becomes the marker, if
// any, and the content; the cursor ends after the content.
void rewriteParagraph(QTextCursor& cursor, const MacRichTextEditor::Line& line, const RichTextFormat& format,
    const QString& marker, const QString& content)
{
    // The line must have been read from the document as it stands now: its position and text
    // length mark out what is removed, so an earlier edit in front of it would shift the range.
    // The selection stops before the paragraph end, which keeps the next paragraph from being
    // joined on.
    cursor.setPosition(line.position);
    cursor.setPosition(line.position + static_cast<int>(line.text.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The block format is replaced, not merged, so nothing of the old block type's layout stays
    // behind. The content comes in as a plain string in a single character format; inline styles
    // it had before are not carried over.
    cursor.setBlockFormat(format.block);
    cursor.setBlockCharFormat(format.chars);
    if (!marker.isEmpty())
        cursor.insertText(marker, F::markerChars(format.chars));
    if (!content.isEmpty())
        cursor.insertText(content, format.chars);
}

} // namespace

// Entry point for formatting commands. A read-only editor ignores them all. Block formats act on
// the paragraph where the selection starts, while bold, italic, code and strikethrough act on the
// selection or, without one, on the format of the text typed next.
void MacRichTextEditor::apply(MarkdownFormat format)
{
    if (isReadOnly())
        return;
    switch (format) {
    case MarkdownFormat::bold:
        return toggleTrait(true);
    case MarkdownFormat::italic:
        return toggleTrait(false);
    case MarkdownFormat::heading1:
        return setBlockType(RichBlockType::heading1);
    case MarkdownFormat::heading2:
        return setBlockType(RichBlockType::heading2);
    case MarkdownFormat::heading3:
        return setBlockType(RichBlockType::heading3);
    case MarkdownFormat::bulletList:
        return setBlockType(RichBlockType::bulletList);
    case MarkdownFormat::numberedList:
        return setBlockType(RichBlockType::numberedList);
    case MarkdownFormat::blockquote:
        return setBlockType(RichBlockType::blockquote);
    case MarkdownFormat::code:
        return toggleInlineCode();
    case MarkdownFormat::link:
        return insertLink();
    case MarkdownFormat::strikethrough:
        return toggleStrikethrough();
    case MarkdownFormat::clearFormatting:
        return clearFormatting();
    }
}

// Without a selection only the typing format flips and the document stays as it is, so there is
// nothing to undo. With one, the trait is removed only if every run has it: with "ab" bold and
// "cd" plain, the first call makes all four letters bold and the second makes them all plain.
void MacRichTextEditor::toggleTrait(bool bold)
{
    const auto has = [bold](const QTextCharFormat& format) { return bold ? F::isBold(format) : F::isItalic(format); };
    const auto set = [bold](QTextCharFormat& format, bool on) {
        if (bold)
            format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        else
            format.setFontItalic(on);
    };
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        set(typing, !has(typing));
        setCurrentCharFormat(typing);
        return;
    }
    const bool all = everyRun(selection, has);
    performEdit([&](QTextCursor& cursor) {
        // The format starts empty and gets just the one property, so the merge leaves fonts, links
        // and other styling of each run alone.
        QTextCharFormat change;
        set(change, !all);
        cursor.mergeCharFormat(change);
    });
}

void MacRichTextEditor::setBlockType(RichBlockType type)
{
    const Line current = line(textCursor().selectionStart());
    // Asking for the type the paragraph already has turns it back into body text, which makes each
    // block command a toggle.
    const RichBlockType target = current.blockType == type ? RichBlockType::body : type;
    const RichTextFormat format = F::forType(target);
    QString marker;
    if (target == RichBlockType::bulletList)
        marker = QString(F::bullet) + u'\t';
    else if (target == RichBlockType::numberedList)
        marker = QStringLiteral("1.\t");
    // The old marker is cut off before the new one goes in, so markers never pile up: "3.\tmilk"
    // has a marker of three characters, leaves "milk", and becomes a bullet followed by "milk". A
    // paragraph without a marker keeps its whole text.
    const QString content = current.text.mid(current.marker.size());
    performEdit([&](QTextCursor& cursor) { rewriteParagraph(cursor, current, format, marker, content); }, format.chars);
}

void MacRichTextEditor::toggleInlineCode()
{
    const QTextCursor selection = textCursor();
    const QFont bodyFont = F::body().chars.font();
    if (!selection.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        if (F::isFixedPitch(typing)) {
            // Leaving code returns to the body font whatever the paragraph's block type is. The
            // rest of the typing format, such as a link property, is kept.
            typing.setFont(bodyFont);
            typing.setFontFixedPitch(false);
        } else {
            typing.setFont(F::codeFont());
        }
        setCurrentCharFormat(typing);
        return;
    }
    const bool all = everyRun(selection, [](const QTextCharFormat& format) { return F::isFixedPitch(format); });
    performEdit([&](QTextCursor& cursor) {
        QTextCharFormat change;
        // FontPropertiesAll writes every font property into the change, so the merge also
        // overrides the weight, slant, size and strikeout of the selected runs. The fixed-pitch
        // flag has to be set after this call, because setFont writes that property too.
        change.setFont(all ? bodyFont : F::codeFont(), QTextCharFormat::FontPropertiesAll);
        change.setFontFixedPitch(!all);
        cursor.mergeCharFormat(change);
    });
}

void MacRichTextEditor::toggleStrikethrough()
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        typing.setFontStrikeOut(!typing.fontStrikeOut());
        setCurrentCharFormat(typing);
        return;
    }
    // As with bold, a partly struck selection is struck throughout first; only a fully struck one
    // is cleared.
    const bool all = everyRun(selection, [](const QTextCharFormat& format) { return format.fontStrikeOut(); });
    performEdit([&](QTextCursor& cursor) {
        QTextCharFormat change;
        change.setFontStrikeOut(!all);
        cursor.mergeCharFormat(change);
    });
}

// The link's address is the placeholder "url", for the user to write over in the Markdown.
void MacRichTextEditor::insertLink()
{
    QTextCharFormat link = currentCharFormat();
    link.setFontUnderline(true);
    link.setProperty(F::linkProperty, true);
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("url"));
    if (textCursor().hasSelection()) {
        performEdit([&](QTextCursor& cursor) { cursor.mergeCharFormat(link); });
        return;
    }
    const QString text = QStringLiteral("link text");
    performEdit(
        [&](QTextCursor& cursor) {
            cursor.insertText(text, link);
            // Leaves the inserted words selected so that typing replaces them. Inserted at 20, the
            // nine characters end at 29; the anchor goes back to 20 and the position returns to
            // 29. The link format is also passed as the typing format, so the replacement stays a
            // link.
            cursor.setPosition(cursor.position() - static_cast<int>(text.size()), QTextCursor::MoveAnchor);
            cursor.setPosition(cursor.position() + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
        },
        link);
}

void MacRichTextEditor::clearFormatting()
{
    const QTextCursor selection = textCursor();
    const Line current = line(selection.selectionStart());
    const RichTextFormat body = F::body();
    // A selection within one body paragraph loses only its own character styling. The text is put
    // back with the same length, so the old start and end still select it. Every other case,
    // including a bare caret, resets whole paragraphs below.
    if (selection.hasSelection() && current.blockType == RichBlockType::body
        && selection.selectionEnd() <= current.position + current.text.size()) {
        const int start = selection.selectionStart();
        const int end = selection.selectionEnd();
        const QString text = selection.selectedText();
        performEdit(
            [&](QTextCursor& cursor) {
                cursor.insertText(text, body.chars);
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
            },
            body.chars);
        return;
    }
    const QTextBlock first = document()->findBlock(selection.selectionStart());
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    performEdit(
        [&](QTextCursor& cursor) {
            int start = first.position();
            int position = start;
            for (QTextBlock block = first; block.isValid(); block = block.next()) {
                // Positions and text are read afresh for each paragraph, because the ones before
                // it may have lost their markers. With the bullet items "one" at 0 and "two" at 6,
                // removing the first two-character marker moves the second item to 4; the final
                // selection runs from 0 to 7.
                const Line paragraph = line(block.position());
                // A rule gives nothing of itself, only the text typed after it.
                QString content = paragraph.blockType == RichBlockType::horizontalRule
                    ? QString(paragraph.text).remove(QChar::ObjectReplacementCharacter)
                    : paragraph.text.mid(paragraph.marker.size());
                cursor.setPosition(block.position());
                // QTextBlock::length counts the paragraph end, so one is taken off; otherwise the
                // insertion would swallow it and join the next paragraph on.
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
                cursor.setBlockFormat(body.block);
                cursor.insertText(content, body.chars);
                position = cursor.position();
                if (block == last)
                    break;
            }
            cursor.setPosition(start);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        },
        body.chars);
}

// The paragraph at start decides what Return does. The result of performEdit is negated: once the
// edit has been made here, the answer is false and the key must not add a second paragraph.
bool MacRichTextEditor::handleReturn(int start, int end)
{
    const Line current = line(start);
    const auto splitWith = [&](const RichTextFormat& format, const QString& marker) {
        return performEdit(
            [&](QTextCursor& cursor) {
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                // insertBlock first removes the selected range, then splits. The given format goes
                // to the new paragraph; the one before it keeps its own.
                cursor.insertBlock(format.block, format.chars);
                if (!marker.isEmpty())
                    cursor.insertText(marker, F::markerChars(format.chars));
            },
            format.chars);
    };
    // Ends a list or quote in place: the empty paragraph loses its marker and becomes body text,
    // and no new paragraph is added.
    const auto endBlock = [&] {
        const RichTextFormat body = F::body();
        return performEdit([&](QTextCursor& cursor) { rewriteParagraph(cursor, current, body, {}, {}); }, body.chars);
    };
    switch (current.blockType) {
    case RichBlockType::heading1:
    case RichBlockType::heading2:
    case RichBlockType::heading3:
    case RichBlockType::heading4:
    case RichBlockType::horizontalRule:
    case RichBlockType::table:
        return !splitWith(F::body(), {});
    case RichBlockType::bulletList:
    case RichBlockType::numberedList:
        // "2.\tmilk" continues with "3.\t", while an item holding only blanks after its marker
        // ends the list.
        if (trimmedOfBlanks(current.text.mid(current.marker.size())).isEmpty())
            return !endBlock();
        return !splitWith(F::listText(current.blockType), nextMarker(current));
    case RichBlockType::blockquote:
        if (trimmedOfBlanks(current.text).isEmpty())
            return !endBlock();
        return !splitWith(F::blockquote(), {});
    // Return on an empty line stays inside the code block, unlike in a list or quote, so blank
    // lines can be part of the code.
    case RichBlockType::codeBlock:
        return !splitWith(F::codeBlock(), {});
    case RichBlockType::body:
        return true;
    }
    return true;
}

// Backspace right after a list marker turns the item into body text, its text kept.
bool MacRichTextEditor::handleDeletion(int start, int end)
{
    const Line current = line(start);
    // The deletion must end exactly where the marker ends and be no longer than it. For a bullet
    // item at 10 the marker ends at 12, so Backspace there deletes from 11 to 12 and matches; a
    // deletion further into the text returns true and goes ahead as usual.
    if (current.marker.isEmpty() || end - start > current.marker.size()
        || end != current.position + current.marker.size())
        return true;
    const RichTextFormat body = F::body();
    const QString content = current.text.mid(current.marker.size());
    return !performEdit(
        [&](QTextCursor& cursor) {
            rewriteParagraph(cursor, current, body, {}, content);
            // rewriteParagraph leaves the cursor after the content, but the caret belongs in front
            // of it, where the marker used to be.
            cursor.setPosition(current.position);
        },
        body.chars);
}

void MacRichTextEditor::applyTypedShortcut()
{
    const int caret = textCursor().position();
    if (caret == 0)
        return;
    // Looks up the paragraph through the character just before the caret, the one last typed; the
    // check above keeps that position from going below zero. Only body text is converted, so the
    // same characters stay literal in code, lists and headings.
    const Line current = line(caret - 1);
    if (current.blockType != RichBlockType::body)
        return;
    // Only the text up to the caret has to match, so a shortcut also works in front of existing
    // text: typing "3. " before "milk" gives the prefix "3. ", keeps "milk" and makes the marker
    // "3.\t" with the typed number.
    const QString prefix = current.text.left(caret - current.position);
    const QString kept = current.text.mid(caret - current.position);
    // Each shortcut ends in a space, which is what sets it off. Without it, "#" would already
    // match while "##" was still being typed.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\. $"));
    RichBlockType type = RichBlockType::body;
    QString marker;
    if (const QRegularExpressionMatch match = numbered.match(prefix); match.hasMatch()) {
        type = RichBlockType::numberedList;
        marker = match.captured(1) + QStringLiteral(".\t");
    } else if (prefix == QLatin1String("- ") || prefix == QLatin1String("* ")) {
        type = RichBlockType::bulletList;
        marker = QString(F::bullet) + u'\t';
    } else if (prefix == QLatin1String("# ")) {
        type = RichBlockType::heading1;
    } else if (prefix == QLatin1String("## ")) {
        type = RichBlockType::heading2;
    } else if (prefix == QLatin1String("### ")) {
        type = RichBlockType::heading3;
    } else if (prefix == QLatin1String("#### ")) {
        type = RichBlockType::heading4;
    } else if (prefix == QLatin1String("> ")) {
        type = RichBlockType::blockquote;
    } else {
        return;
    }
    const RichTextFormat format = F::forType(type);
    performEdit(
        [&](QTextCursor& cursor) {
            rewriteParagraph(cursor, current, format, marker, kept);
            // Puts the caret after the marker and before the kept text. Headings and quotes have
            // no marker, so there it lands at the paragraph's start.
            cursor.setPosition(current.position + static_cast<int>(marker.size()));
        },
        format.chars);
}

void MacRichTextEditor::applyRuleShortcut()
{
    const int caret = textCursor().position();
    if (caret == 0)
        return;
    const Line current = line(caret - 1);
    // The whole paragraph must be the three characters; any text before or after them leaves it as
    // it is.
    if (current.blockType != RichBlockType::body
        || (current.text != QLatin1String("---") && current.text != QLatin1String("***")
            && current.text != QLatin1String("___")))
        return;
    const RichTextFormat rule = F::horizontalRule();
    performEdit(
        [&](QTextCursor& cursor) {
            rewriteParagraph(cursor, current, rule, {}, {});
            // The typed characters are gone by now, and a single object replacement character
            // carrying the rule's format takes their place. The typing format goes back to body,
            // so that text typed next does not take on the rule's character format.
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), rule.chars);
        },
        F::body().chars);
}

} // namespace keldra
