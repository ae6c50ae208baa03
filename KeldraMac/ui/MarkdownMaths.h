#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

namespace keldra {

// A formula found in a Markdown text, or a character of the text that the placeholders would have
// been mistaken for.
struct MarkdownFormula {
    // As written, delimiters included: what a copy gives and what shows until it is typeset.
    QString source;
    // Between the delimiters; empty for a character kept as it was.
    QString tex;
    bool display = false;

    bool isFormula() const { return !tex.isEmpty(); }
};

// TeX maths in a Markdown text: `$…$` and `\(…\)` inline, `$$…$$` and `\[…\]` on a line of their own.
// A `$` opens only when no space follows it and closes only when no space comes before it and no
// digit after it, so that prices stay text; `\$` is a dollar sign; nothing in code spans or fenced
// code is maths, and no formula reaches past a blank line.
//
// Before the text is parsed, each formula is taken out and a placeholder put in its place (a
// character of the private use area, which the parser reads as a letter): Markdown never sees the
// TeX, whose underscores, asterisks and backslashes it would otherwise read as its own.
class MarkdownMaths {
public:
    // Takes the formulas out of the text; the text stays as it is when there are none.
    static MarkdownMaths extract(QByteArray& utf8);

    bool isEmpty() const { return formulas_.empty(); }
    const std::vector<MarkdownFormula>& formulas() const { return formulas_; }

    // The formula a placeholder stands for; null for any other character.
    const MarkdownFormula* formulaAt(QChar character) const;
    // True when the UTF-8 text may hold a placeholder: a quick look before decoding it.
    bool mayHoldPlaceholder(const char* utf8) const;
    // The text with every placeholder given back its source.
    QString restored(const QString& text) const;

private:
    std::vector<MarkdownFormula> formulas_;
};

} // namespace keldra
