#include "ui/TextDocumentWriter.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <private/qtextdocument_p.h>

#include <optional>
#include <utility>

namespace keldra {

namespace {

bool endsBlock(char16_t ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator || ch == QTextBeginningOfFrame
        || ch == QTextEndOfFrame;
}

// Without an early exit, so that the compiler reads many characters a step.
bool endsAnyBlock(QStringView text)
{
    bool found = false;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        found |= (unit == u'\n') | (unit == u'\r') | (unit == u'\u2029') | ((unit | 1) == u'\ufdd1');
    }
    return found;
}

} // namespace

TextDocumentWriter::TextDocumentWriter(QTextDocument& document)
    : document_(QTextDocumentPrivate::get(&document))
{
    document_->beginEditBlock();
}

TextDocumentWriter::~TextDocumentWriter()
{
    endLeftTable();
    document_->endEditBlock();
}

void TextDocumentWriter::insertText(const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    endLeftTable();
    const int formatIndex = charFormatIndex(format);
    if (!endsAnyBlock(text)) {
        insertRun(text, formatIndex);
        return;
    }
    qsizetype start = 0;
    int blockFormat = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsBlock(text[i].unicode()))
            continue;
        if (blockFormat < 0)
            blockFormat = document_->blocksFind(position_).blockFormatIndex();
        insertRun(text.sliced(start, i - start), formatIndex);
        // A carriage return and line feed end one block.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        document_->insertBlock(position_++, blockFormat, formatIndex);
        start = i + 1;
    }
    insertRun(text.sliced(start), formatIndex);
}

void TextDocumentWriter::insertRun(const QString& text, int format)
{
    if (text.isEmpty())
        return;
    document_->insert(position_, text, format);
    position_ += int(text.size());
}

void TextDocumentWriter::insertBlock(const QTextBlockFormat& block, const QTextCharFormat& chars)
{
    endLeftTable();
    document_->insertBlock(position_++, blockFormatIndex(block), charFormatIndex(chars));
}

void TextDocumentWriter::setBlockFormats(const QTextBlockFormat& block, const QTextCharFormat& chars)
{
    // The block after a table takes its formats from the table's end mark, which goes in with them.
    if (leftTable_) {
        QTextCharFormat mark = chars;
        mark.setObjectIndex(leftTable_->objectIndex());
        endLeftTable(blockFormatIndex(block), document_->formatCollection()->indexForFormat(mark));
        return;
    }
    const QTextBlock current = document_->blocksFind(position_);
    document_->setBlockFormat(current, current, block, QTextDocumentPrivate::SetFormat);
    // A block's own character format is its separator's, the character before it; the first
    // block's is the document's, which the piece table keeps at position -1.
    QTextCharFormat separator = chars;
    separator.clearProperty(QTextFormat::ObjectIndex);
    document_->setCharFormat(current.position() - 1, 1, separator, QTextDocumentPrivate::SetFormatAndPreserveObjectIndices);
}

QTextList* TextDocumentWriter::createList(const QTextListFormat& format)
{
    return static_cast<QTextList*>(document_->createObject(format));
}

QTextTable* TextDocumentWriter::insertTable(int columns, const QTextTableFormat& format, const std::vector<Cell>& cells)
{
    endLeftTable();
    QTextTableFormat tableFormat = format;
    tableFormat.setColumns(columns);
    auto* table = static_cast<QTextTable*>(document_->createObject(tableFormat));
    // Cells mostly share their formats: each is looked up once.
    std::optional<std::pair<QTextCharFormat, int>> lastCell;
    std::optional<std::pair<QTextBlockFormat, int>> lastBlock;
    int at = position_;
    for (const Cell& cell : cells) {
        if (!lastCell || !(lastCell->first == cell.format))
            lastCell.emplace(cell.format, cellMarkIndex(cell.format, *table));
        if (!lastBlock || !(lastBlock->first == cell.block))
            lastBlock.emplace(cell.block, blockFormatIndex(cell.block));
        document_->insertBlock(QTextBeginningOfFrame, at++, lastBlock->second, lastCell->second);
    }
    // The end mark waits for the table to be left.
    tables_.push_back({table, int(cells.size()), -1});
    return table;
}

// The marks of a table's cells carry the table's object index; a cell's own format adds to it.
int TextDocumentWriter::cellMarkIndex(QTextCharFormat format, const QTextTable& table)
{
    format.setObjectType(QTextFormat::TableCellObject);
    format.setObjectIndex(table.objectIndex());
    return document_->formatCollection()->indexForFormat(format);
}

void TextDocumentWriter::enterCell(int index)
{
    endLeftTable();
    OpenTable& table = tables_.back();
    // Each cell between holds only its mark.
    position_ += index - table.current;
    table.current = index;
}

void TextDocumentWriter::leaveTable()
{
    endLeftTable();
    const OpenTable table = tables_.back();
    tables_.pop_back();
    // Past the marks of the cells after the current one, to where the end mark goes.
    position_ += table.cells - 1 - table.current;
    leftTable_ = table.table;
}

void TextDocumentWriter::endLeftTable()
{
    if (!leftTable_)
        return;
    endLeftTable(blockFormatIndex(QTextBlockFormat()), cellMarkIndex(QTextCharFormat(), *leftTable_));
}

void TextDocumentWriter::endLeftTable(int blockFormat, int charFormat)
{
    document_->insertBlock(QTextEndOfFrame, position_++, blockFormat, charFormat);
    leftTable_ = nullptr;
}

int TextDocumentWriter::charFormatIndex(const QTextCharFormat& format)
{
    // Text never carries an object's index: that would make it part of a table or list.
    if (!format.hasProperty(QTextFormat::ObjectIndex))
        return document_->formatCollection()->indexForFormat(format);
    QTextCharFormat plain = format;
    plain.clearProperty(QTextFormat::ObjectIndex);
    return document_->formatCollection()->indexForFormat(plain);
}

int TextDocumentWriter::blockFormatIndex(const QTextBlockFormat& format)
{
    return document_->formatCollection()->indexForFormat(format);
}

} // namespace keldra
