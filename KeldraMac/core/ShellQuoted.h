#pragma once

#include <QString>

namespace keldra {

// The text as one word of a POSIX shell: unchanged when non-empty and made only of safe
// characters, else in single quotes with each single quote written as '\''.
QString shellQuoted(const QString& text);

} // namespace keldra
