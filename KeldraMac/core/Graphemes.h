#pragma once

#include <QString>

namespace keldra {

// Text counted as a reader counts it, in grapheme clusters rather than UTF-16 units, so a letter
// keeps its combining marks and an emoji sequence stays whole.

// The first `count` characters of the text (all of it when it is shorter).
QString leadingCharacters(const QString& text, int count);
int characterCount(const QString& text);
// Whether a character ends at the UTF-16 position: the start and the end of the text count, a
// position inside a letter with its combining marks or inside an emoji sequence does not.
bool isCharacterBoundary(const QString& text, qsizetype position);

} // namespace keldra
