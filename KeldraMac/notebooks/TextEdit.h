#pragma once

#include "core/TextSearch.h"

#include <QChar>
#include <QString>

#include <optional>

namespace keldra {

// One edit of a cell's text, in UTF-16 units: the range replaced, what replaces it and where the
// caret lands (an empty selection). An empty range with an empty replacement only moves the caret.
// The rules below give the code text view's editing aids; they hold no state.
struct TextEdit {
    TextRange range;
    QString replacement;
    qsizetype cursor = 0;

    bool operator==(const TextEdit&) const = default;

    // Return: the line break with the current line's indentation, one level deeper after a Python
    // line ending in ":" or after an opening bracket; between a bracket pair, the closing bracket
    // moves to a line of its own.
    static TextEdit newline(const QString& text, TextRange selection, const QString& language);
    // Tab and Shift-Tab: four spaces at a caret, else the whole touched lines in or out by four.
    static TextEdit indent(const QString& text, TextRange selection, bool outdent);
    // A typed character: brackets and quotes pair up or enclose the selection, and a closing one
    // steps over its twin. None when the character is typed as it is.
    static std::optional<TextEdit> pairing(QChar character, const QString& text, TextRange selection);
    // The position of the bracket of the same kind that closes or opens the one at the position.
    static std::optional<qsizetype> matchingBracket(const QString& text, qsizetype position);
};

} // namespace keldra
