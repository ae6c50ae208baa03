/*
 * Works out the reading direction of paragraphs and stores it in their block formats. isStale and
 * apply walk the same range and compare against the same wanted direction, so isStale tells
 * whether apply would change anything.
 */
#include "documents/ParagraphDirection.h"

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace keldra::ParagraphDirection {

namespace {

Qt::LayoutDirection wantedDirection(const QTextBlock& block)
{
    return forParagraph(*block.document(), block.text());
}

} // namespace

// A document-wide direction, when set, is what Qt gives every paragraph without one of its own.
Qt::LayoutDirection forParagraph(const QTextDocument& document, const QString& text)
{
    const Qt::LayoutDirection documentWide = document.defaultTextOption().textDirection();
    return documentWide != Qt::LayoutDirectionAuto ? documentWide : of(text);
}

Qt::LayoutDirection of(const QString& text)
{
    // Digits, spaces and punctuation are not strong, so in "12. abc" the "a" decides.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // A character above U+FFFF takes two code units, and its direction belongs to the joined
        // code, not to either half.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

bool isStale(const QTextBlock& first, const QTextBlock& last)
{
    // The walk ends after last, so last must not come before first: otherwise it would run on to
    // the end of the document.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.blockFormat().layoutDirection() != wantedDirection(block))
            return true;
        if (block == last)
            break;
    }
    return false;
}

void apply(QTextCursor& cursor, const QTextBlock& first, const QTextBlock& last)
{
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const Qt::LayoutDirection wanted = wantedDirection(block);
        // Paragraphs that are already right are left alone, which keeps needless changes out of
        // the undo history and the layout.
        if (block.blockFormat().layoutDirection() != wanted) {
            // Setting the position also drops any selection, so the merge touches this paragraph
            // alone, and merging keeps its other block properties.
            cursor.setPosition(block.position());
            QTextBlockFormat direction;
            direction.setLayoutDirection(wanted);
            cursor.mergeBlockFormat(direction);
        }
        if (block == last)
            break;
    }
}

} // namespace keldra::ParagraphDirection
