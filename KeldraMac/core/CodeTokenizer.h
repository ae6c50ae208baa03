#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

namespace keldra {

struct CodeLanguage;

// Emphasis and strong are Markdown's italic and bold stretches.
enum class CodeTokenKind : std::uint8_t {
    keyword, builtIn, type, literal, number, string, comment, title, meta, variable, attribute, emphasis, strong
};
inline constexpr int codeTokenKindCount = 13;

// A stretch of source in UTF-16 units that is coloured as one kind; text between tokens is plain.
struct CodeToken {
    qsizetype start = 0;
    qsizetype length = 0;
    CodeTokenKind kind = CodeTokenKind::keyword;

    bool operator==(const CodeToken&) const = default;
};

// Splits source into coloured tokens by a language's rules, a line at a time, so that an editor
// can recolour only the lines that changed. A line's end state (a comment or string still open)
// is the next line's start state; 0 is outside both.
class CodeTokenizer {
public:
    // Appends the line's tokens and returns the state at its end.
    static int tokenizeLine(const CodeLanguage& language, QStringView line, int state, std::vector<CodeToken>& tokens);
    // Every token of a whole text, at positions in that text; lines end at "\n".
    static std::vector<CodeToken> tokenize(const CodeLanguage& language, QStringView text);
};

} // namespace keldra
