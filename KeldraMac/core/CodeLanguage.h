#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string_view>
#include <unordered_set>
#include <vector>

namespace keldra {

// How one programming language's source is read for colouring: its comments, strings and words.
// The set is fixed and built once; languages are looked up by their exact lower-case names.
struct CodeLanguage {
    using Words = std::unordered_set<std::u16string_view>;

    QString name;
    std::vector<std::u16string_view> lineComments;
    std::u16string_view blockCommentOpen;
    std::u16string_view blockCommentClose;
    // Characters that open a string that ends on its own line.
    std::u16string_view quotes;
    bool backslashEscapes = true;
    // Python's """ and ''' strings, and JavaScript's backtick strings, run over line breaks.
    bool tripleQuotedStrings = false;
    bool multilineBackticks = false;
    // SQL: words are matched whatever their case; the word lists hold them in lower case.
    bool caseInsensitiveWords = false;
    // Shell: "$name", "${...}" and "$1" are variables, and "#" opens a comment only after a blank.
    bool shellSyntax = false;
    // LaTeX: "\name" is a command.
    bool backslashCommands = false;
    // "@name" is a decorator or an annotation.
    bool decorators = false;
    // JSON: a string followed by ":" is a key.
    bool keyStrings = false;
    // YAML: a plain "name:" that opens a line is a key, "---" and "..." mark documents, "&name" and
    // "*name" are anchors and aliases, and "#" opens a comment only after a blank.
    bool yamlSyntax = false;
    // XML and HTML: tag names, their attributes and values, and entities; text between tags is
    // plain. The block comment is "<!-- -->".
    bool markupSyntax = false;
    // Markdown: headings, quotes, rules and fenced code by line; list markers, code spans,
    // emphasis, strong and links within a line.
    bool markdownSyntax = false;
    Words keywords;
    Words builtIns;
    Words types;
    Words literals;
    // Keywords after which the next word is the name being defined ("def", "class", "function").
    Words definers;

    static const CodeLanguage* named(QStringView name);
    // Every supported language's name, sorted.
    static QStringList names();
};

} // namespace keldra
