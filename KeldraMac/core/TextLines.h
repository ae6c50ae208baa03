#pragma once

#include <QStringList>

namespace keldra {

// The lines of a text file: split at line feeds, a final line feed ending the last line, and one
// carriage return before each line feed dropped.
QStringList textLines(const QString& text);
// The text without the spaces and tabs at its ends; line breaks stay.
QString trimmedBlanks(const QString& text);

} // namespace keldra
