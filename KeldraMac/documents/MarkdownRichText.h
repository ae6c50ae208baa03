#pragma once

#include <QString>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace keldra::MarkdownRichText {

// Fills an empty document with the editor's Markdown: one line is one paragraph, blocks are told
// by fixed prefixes at the start of the raw line, inline markers toggle left to right without
// escapes. With tablesAsGrid, tables become grids; otherwise they stay as their rows. Carriage
// returns, alone or before a line feed, end a line like a line feed.
void write(QTextDocument& document, const QString& markdown, bool tablesAsGrid);

// One line of inline Markdown inserted at the cursor, every run built over the base format.
void insertInline(QTextCursor& cursor, const QString& line, const QTextCharFormat& base);

// The text with every CR LF and lone CR read as LF.
QString normalizedLineEnds(const QString& text);

} // namespace keldra::MarkdownRichText
