#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QTextCursor;
class QTextDocument;
class QTextTable;

namespace keldra::MarkdownTables {

// A row of dashes, colons and spaces between "|" characters (it must hold both "|" and "-").
bool isTableSeparatorRow(const QString& line);
// A row's cell texts; the empty pieces outside its outer "|" characters are dropped.
QStringList tableCells(const QString& line);
// Inserts the rows as a grid at the cursor (header row first); nothing when there are no rows or
// the first has no cell. Cell text is inline Markdown.
void insertGrid(QTextCursor& cursor, const std::vector<QStringList>& rows);
// Gives every grid of the document the cell and border colours of the current appearance.
void colourGrids(QTextDocument& document);
// The grid as Markdown rows: the header, a separator of "---" cells, the others; cell text plain.
QStringList tableMarkdown(const QTextTable& table);

} // namespace keldra::MarkdownTables
