#pragma once

#include <Qt>

class QString;
class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace keldra::ParagraphDirection {

// The direction Qt's automatic direction gives a paragraph: its first strong character's, left to
// right when it has none.
Qt::LayoutDirection of(const QString& text);

// The direction a paragraph of the document with that text is laid out in: the document-wide
// direction when one is set, else the text's own.
Qt::LayoutDirection forParagraph(const QTextDocument& document, const QString& text);

// Whether any paragraph from first to last (both included) lacks the explicit direction it calls
// for.
bool isStale(const QTextBlock& first, const QTextBlock& last);

// Gives each paragraph from first to last its explicit direction where it has another, through the
// cursor (so in whatever edit block the cursor is in). The layout then reads the direction from the
// format instead of searching the paragraph's text for it each time it moves the paragraph.
void apply(QTextCursor& cursor, const QTextBlock& first, const QTextBlock& last);

} // namespace keldra::ParagraphDirection
