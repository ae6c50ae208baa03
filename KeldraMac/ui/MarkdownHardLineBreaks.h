#pragma once

#include <QString>

namespace keldra {

// Marks every single line break the author typed as a hard break (two trailing spaces), so that
// Markdown keeps it instead of joining the lines. Fenced code, blank lines, the last line and lines
// that already end in a hard break stay as they are; the result has as many lines as the text.
QString markdownWithHardLineBreaks(const QString& text);

// The blanks Markdown trims inside a line.
bool isSpaceOrTab(QChar c);

} // namespace keldra
