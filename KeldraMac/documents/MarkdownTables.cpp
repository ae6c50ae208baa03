/*
 * Converts tables in both directions, between "|"-separated Markdown rows and a QTextTable. The
 * line helpers work on plain strings: one recognizes the row under a header, the other splits a
 * row into cell texts. insertGrid turns such cells into a table and passes each text on to the
 * inline Markdown writer, and tableMarkdown walks a table to give rows again. Insertion and the
 * recolouring of a whole document share one helper, so a new grid and a recoloured one look the
 * same.
 */
#include "documents/MarkdownTables.h"

#include "documents/MarkdownRichText.h"
#include "documents/RichTextFormats.h"
#include "ui/Palette.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace keldra::MarkdownTables {

namespace {

// Strips only spaces and tabs, where QString::trimmed would also take other white space such as a
// no-break space.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The colours are resolved into the formats, so an appearance change has to set them again.
void colourGrid(QTextTable& table)
{
    QTextTableFormat tableFormat = table.format();
    tableFormat.setBorderBrush(Palette::faintHairline());
    // format() hands out a copy, so nothing changes until it is set back; starting from the
    // current format keeps its other properties.
    table.setFormat(tableFormat);
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(r == 0 ? Palette::mutedSurface() : Palette::pageBackground());
            cell.setFormat(cellFormat);
        }
    }
}

QString markdownRow(const QStringList& cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace

bool isTableSeparatorRow(const QString& line)
{
    QString trimmed = trimmedOfBlanks(line);
    if (!trimmed.contains(u'|') || !trimmed.contains(u'-'))
        return false;
    // What is left after removing the permitted characters decides: "| :-- | --: |" leaves nothing
    // and passes, "| a-b |" leaves "ab" and fails. A tab between cells is not removed, so it fails
    // too.
    trimmed.remove(u'|').remove(u':').remove(u'-').remove(u' ');
    return trimmed.isEmpty();
}

QStringList tableCells(const QString& line)
{
    // "| a | b |" splits into "", "a", "b" and "" once trimmed, and the two outer pieces go. At
    // most one piece is dropped at each end, so "||a|" keeps its empty first cell.
    QStringList cells = trimmedOfBlanks(line).split(u'|');
    for (QString& cell : cells)
        cell = trimmedOfBlanks(cell);
    if (!cells.isEmpty() && cells.first().isEmpty())
        cells.removeFirst();
    // Checked again because the removal above may have emptied the list, as it does for a blank
    // line.
    if (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

void insertGrid(QTextCursor& cursor, const std::vector<QStringList>& rows)
{
    if (rows.empty() || rows.front().isEmpty())
        return;
    // The longest row sets the width: rows of 2 and 3 cells make 3 columns, and the shorter row is
    // filled up with blanks below.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());

    QTextTableFormat tableFormat;
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(1);
    // Qt's default style, outset, draws the top and left edge of every cell in a lighter colour.
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setCellPadding(8);
    tableFormat.setCellSpacing(0);
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    // Equal shares, 25 percent each for 4 columns. The first row has a cell, so the divisor is at
    // least 1.
    for (qsizetype c = 0; c < columns; ++c)
        widths.append(QTextLength(QTextLength::PercentageLength, 100.0 / static_cast<qreal>(columns)));
    tableFormat.setColumnWidthConstraints(widths);
    QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()), static_cast<int>(columns), tableFormat);

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool isHeader = r == 0;
        RichTextFormat format = RichTextFormats::forType(RichBlockType::table);
        // The table type's look is meant for rows kept as text; inside a grid its line distance
        // and font are replaced, and only the rest, such as the block type property, stays.
        format.block.setLineHeight(0, QTextBlockFormat::SingleHeight);
        format.chars.setFont(RichTextFormats::serifFont(
            isHeader ? QStringLiteral("Charter-Bold") : QStringLiteral("Charter-Roman"), 17));
        for (qsizetype c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(static_cast<int>(r), static_cast<int>(c));
            QTextCursor cellCursor = cell.firstCursorPosition();
            cellCursor.setBlockFormat(format.block);
            cellCursor.setBlockCharFormat(format.chars);
            const QString text = c < rows[r].size() ? rows[r][c] : QString();
            // An empty cell gets a space, so each cell holds a character in its row's font.
            MarkdownRichText::insertInline(cellCursor, text.isEmpty() ? QStringLiteral(" ") : text, format.chars);
        }
    }
    // The cell's format is its first paragraph's character format: set after the text.
    colourGrid(*table);
    // This is the end of the whole document, not the place just after the table, so text inserted
    // next through this cursor goes last.
    cursor.movePosition(QTextCursor::End);
}

void colourGrids(QTextDocument& document)
{
    // Only frames directly under the root are visited; a table nested inside a cell is not
    // reached.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            colourGrid(*table);
}

QStringList tableMarkdown(const QTextTable& table)
{
    const int columns = table.columns();
    QStringList lines;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            // selectedText marks paragraph breaks with U+2029 instead of a line feed, hence the
            // separator used in the split below.
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            // A cell of several paragraphs gives its last paragraph's text.
            const QString text = cursor.selectedText().split(QChar::ParagraphSeparator).last().trimmed();
            cells.append(text.isEmpty() ? QStringLiteral(" ") : text);
        }
        lines.append(markdownRow(cells));
        // The separator follows the first row only, with one "---" per column, and is a line that
        // isTableSeparatorRow accepts.
        if (r == 0)
            lines.append(markdownRow(QStringList(columns, QStringLiteral("---"))));
    }
    return lines;
}

} // namespace keldra::MarkdownTables
