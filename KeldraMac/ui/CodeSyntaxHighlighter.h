#pragma once

#include "core/CodeTokenizer.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>
#include <vector>

namespace keldra {

struct CodeLanguage;
struct CodeTheme;

// Colours a text document as code while it is edited: each changed line is read by the language's
// token rules, carrying open comments and strings from the line before in the block state. Text
// between tokens keeps the document's own colour.
class CodeSyntaxHighlighter : public QSyntaxHighlighter {
public:
    // An unknown language leaves the text plain.
    CodeSyntaxHighlighter(QTextDocument* document, const QString& language, const QString& themeName);

    // Recolours the whole document when the language or the theme differs from the current one.
    void setLanguage(const QString& language);
    void setTheme(const QString& themeName);
    const CodeTheme* theme() const { return theme_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    void buildFormats();

    const CodeLanguage* language_ = nullptr;
    const CodeTheme* theme_ = nullptr;
    std::array<QTextCharFormat, codeTokenKindCount> formats_;
    std::vector<CodeToken> tokens_;
};

} // namespace keldra
