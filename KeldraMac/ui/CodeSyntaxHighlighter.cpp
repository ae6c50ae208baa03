/*
 * Recolours a document line by line as Qt calls highlightBlock() for changed blocks. Language and
 * theme are shared rule objects compared by address, and either may be null, which leaves the text
 * uncoloured. The theme's formats are worked out beforehand into a table indexed by token kind, so
 * colouring a line only looks them up.
 */
#include "ui/CodeSyntaxHighlighter.h"

#include "core/CodeLanguage.h"
#include "ui/CodeTheme.h"

namespace keldra {

CodeSyntaxHighlighter::CodeSyntaxHighlighter(QTextDocument* document, const QString& language, const QString& themeName)
    : QSyntaxHighlighter(document)
    , language_(CodeLanguage::named(language))
    , theme_(CodeTheme::named(themeName))
{
    buildFormats();
}

void CodeSyntaxHighlighter::setLanguage(const QString& language)
{
    const CodeLanguage* rules = CodeLanguage::named(language);
    if (rules == language_)
        return;
    language_ = rules;
    rehighlight();
}

void CodeSyntaxHighlighter::setTheme(const QString& themeName)
{
    const CodeTheme* theme = CodeTheme::named(themeName);
    if (theme == theme_)
        return;
    theme_ = theme;
    // Must precede rehighlight(), which reads this table through highlightBlock().
    buildFormats();
    rehighlight();
}

void CodeSyntaxHighlighter::buildFormats()
{
    for (int kind = 0; kind < codeTokenKindCount; ++kind)
        formats_[static_cast<std::size_t>(kind)] = theme_ ? theme_->format(static_cast<CodeTokenKind>(kind)) : QTextCharFormat();
}

void CodeSyntaxHighlighter::highlightBlock(const QString& text)
{
    // Qt drops a block's earlier highlighting before this call, so returning here also removes old
    // colours.
    if (!language_ || !theme_)
        return;
    tokens_.clear();
    // Qt reports -1 when there is no earlier block or it has no state yet; the tokenizer is given
    // 0 instead. The state it returns is stored for the next line, and a change in it makes Qt go
    // on to that line.
    const int previous = previousBlockState();
    setCurrentBlockState(CodeTokenizer::tokenizeLine(*language_, text, previous < 0 ? 0 : previous, tokens_));
    for (const CodeToken& token : tokens_)
        setFormat(static_cast<int>(token.start), static_cast<int>(token.length), formats_[static_cast<std::size_t>(token.kind)]);
}

} // namespace keldra
