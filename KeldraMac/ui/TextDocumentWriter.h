#pragma once

#include <QTextFormat>

#include <vector>

class QTextDocument;
class QTextDocumentPrivate;
class QTextList;
class QTextTable;

namespace keldra {

// Writes a document from front to back straight into its piece table. Through a text cursor every
// insertion copies and hashes its format again and looks up its block's format, and the cursor
// itself makes the document walk its cursors at every change; a cell's shading or alignment or a
// list's first item is a change made after the insertion. Here each goes in with the insertion.
//
// Everything is written at one position, which only moves forward: a table's cells are entered in
// order and left behind once the table is done. The whole writing is one edit, so the document
// tells its layout once, when the writer goes.
//
// Qt's private interface holds only for the Qt release it comes with (MathsDocumentLayout is its
// other user here).
class TextDocumentWriter {
public:
    // A cell's format (its shading) and the format of its first block (its alignment).
    struct Cell {
        QTextCharFormat format;
        QTextBlockFormat block;
    };

    explicit TextDocumentWriter(QTextDocument& document);
    ~TextDocumentWriter();
    TextDocumentWriter(const TextDocumentWriter&) = delete;
    TextDocumentWriter& operator=(const TextDocumentWriter&) = delete;

    // Where the next block starts, if a table was just left.
    int position() const { return leftTable_ ? position_ + 1 : position_; }

    // As a cursor would, a line feed, carriage return, paragraph separator or frame mark in the
    // text ends the block, and the next one takes the current block's format.
    void insertText(const QString& text, const QTextCharFormat& format);
    void insertBlock(const QTextBlockFormat& block, const QTextCharFormat& chars);
    // New formats for the empty block at the position: the one a document, a cell or the end of a
    // table starts with.
    void setBlockFormats(const QTextBlockFormat& block, const QTextCharFormat& chars);

    // A list that blocks join by its object index in their format.
    QTextList* createList(const QTextListFormat& format);

    // A table of the cells row by row, at the position, which stays before its first cell.
    QTextTable* insertTable(int columns, const QTextTableFormat& format, const std::vector<Cell>& cells);
    // Moves to the start of a later cell of the innermost table, past the cells between.
    void enterCell(int index);
    // Moves past the rest of the innermost table. Its end mark carries the formats of the block
    // after it, so it goes in with whatever comes next.
    void leaveTable();

private:
    void insertRun(const QString& text, int format);
    void endLeftTable();
    void endLeftTable(int blockFormat, int charFormat);
    int charFormatIndex(const QTextCharFormat& format);
    int cellMarkIndex(QTextCharFormat format, const QTextTable& table);
    int blockFormatIndex(const QTextBlockFormat& format);

    struct OpenTable {
        QTextTable* table;
        int cells;
        int current;
    };

    QTextDocumentPrivate* document_;
    int position_ = 0;
    std::vector<OpenTable> tables_;
    QTextTable* leftTable_ = nullptr;
};

} // namespace keldra
