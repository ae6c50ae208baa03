#pragma once

#include <QStringList>

namespace keldra {

// The lines of a text file: split at line feeds, a final line feed ending the last line, and one
// carriage return before each line feed dropped.
QStringList textLines(const QString& text);

} // namespace keldra
