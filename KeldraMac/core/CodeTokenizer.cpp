#include "core/CodeTokenizer.h"

#include "core/CodeLanguage.h"

#include <array>

namespace keldra {

namespace {

enum CodeScanState : int { outside = 0, inBlockComment = 1, inTripleDouble = 2, inTripleSingle = 3, inBackticks = 4 };

std::u16string_view viewOf(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool startsAt(std::u16string_view line, std::size_t at, std::u16string_view prefix)
{
    return !prefix.empty() && line.substr(at, prefix.size()) == prefix;
}

bool isWordStart(char16_t c)
{
    return c == u'_' || (c < 0x80 ? ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') : QChar(c).isLetter());
}

bool isWordPart(char16_t c)
{
    return isWordStart(c) || (c >= u'0' && c <= u'9') || (c >= 0x80 && QChar(c).isLetterOrNumber());
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

class CodeLineScanner {
public:
    CodeLineScanner(const CodeLanguage& language, QStringView line, std::vector<CodeToken>& tokens)
        : language_(language), line_(viewOf(line)), tokens_(tokens)
    {
    }

    int scan(int state)
    {
        if (state != outside && !resume(state))
            return state;
        while (at_ < line_.size()) {
            if (const int open = scanOne(); open != outside)
                return open;
        }
        return outside;
    }

private:
    void addToken(std::size_t start, std::size_t end, CodeTokenKind kind)
    {
        if (end > start)
            tokens_.push_back({static_cast<qsizetype>(start), static_cast<qsizetype>(end - start), kind});
    }

    // Continues a comment or string left open on the line before; false while it stays open.
    bool resume(int state)
    {
        if (state == inBlockComment)
            return closeAfter(0, 0, language_.blockCommentClose, CodeTokenKind::comment);
        if (state == inBackticks)
            return closeString(0, u'`', true);
        return closeAfter(0, 0, state == inTripleDouble ? u"\"\"\"" : u"'''", CodeTokenKind::string);
    }

    // Emits from start up to and including the first closer at or after from; false when the line
    // ends first.
    bool closeAfter(std::size_t start, std::size_t from, std::u16string_view closer, CodeTokenKind kind)
    {
        std::size_t i = from;
        while (i < line_.size() && !startsAt(line_, i, closer))
            i += kind == CodeTokenKind::string && line_[i] == u'\\' ? 2 : 1;
        const bool closed = i < line_.size();
        at_ = closed ? i + closer.size() : line_.size();
        addToken(start, at_, kind);
        return closed;
    }

    // A string from its opening quote at start; false when it runs on past the line.
    bool closeString(std::size_t start, char16_t quote, bool fromLineBefore)
    {
        std::size_t i = fromLineBefore ? start : start + 1;
        while (i < line_.size() && line_[i] != quote)
            i += language_.backslashEscapes && line_[i] == u'\\' ? 2 : 1;
        const bool closed = i < line_.size();
        at_ = closed ? i + 1 : line_.size();
        addToken(start, at_, keyFollows() ? CodeTokenKind::attribute : CodeTokenKind::string);
        return closed;
    }

    bool keyFollows() const
    {
        if (!language_.keyStrings)
            return false;
        std::size_t i = at_;
        while (i < line_.size() && (line_[i] == u' ' || line_[i] == u'\t'))
            ++i;
        return i < line_.size() && line_[i] == u':';
    }

    bool lineCommentAt(std::size_t i) const
    {
        for (const std::u16string_view prefix : language_.lineComments)
            if (startsAt(line_, i, prefix))
                return !language_.shellSyntax || i == 0 || line_[i - 1] == u' ' || line_[i - 1] == u'\t';
        return false;
    }

    // One token or one plain character; returns the state when a comment or string stays open.
    int scanOne()
    {
        const std::size_t start = at_;
        const char16_t c = line_[start];
        if (c == u' ' || c == u'\t') {
            ++at_;
        } else if (lineCommentAt(start)) {
            at_ = line_.size();
            addToken(start, at_, CodeTokenKind::comment);
        } else if (startsAt(line_, start, language_.blockCommentOpen)) {
            if (!closeAfter(start, start + language_.blockCommentOpen.size(), language_.blockCommentClose, CodeTokenKind::comment))
                return inBlockComment;
        } else if (language_.tripleQuotedStrings && (startsAt(line_, start, u"\"\"\"") || startsAt(line_, start, u"'''"))) {
            const std::u16string_view closer = line_.substr(start, 3);
            if (!closeAfter(start, start + 3, closer, CodeTokenKind::string))
                return closer[0] == u'"' ? inTripleDouble : inTripleSingle;
        } else if (language_.quotes.find(c) != std::u16string_view::npos) {
            if (!closeString(start, c, false) && c == u'`' && language_.multilineBackticks)
                return inBackticks;
        } else if (isDigit(c) || (c == u'.' && start + 1 < line_.size() && isDigit(line_[start + 1]))) {
            scanNumber();
        } else if (language_.shellSyntax && c == u'$') {
            scanShellVariable();
        } else if (language_.backslashCommands && c == u'\\') {
            scanCommand();
        } else if (language_.decorators && c == u'@' && start + 1 < line_.size() && isWordStart(line_[start + 1])) {
            at_ = wordEnd(start + 1);
            while (at_ + 1 < line_.size() && line_[at_] == u'.' && isWordStart(line_[at_ + 1]))
                at_ = wordEnd(at_ + 1);
            addToken(start, at_, CodeTokenKind::meta);
        } else if (isWordStart(c)) {
            return scanWord();
        } else {
            ++at_;
        }
        return outside;
    }

    std::size_t wordEnd(std::size_t from) const
    {
        std::size_t i = from;
        while (i < line_.size() && isWordPart(line_[i]))
            ++i;
        return i;
    }

    void scanNumber()
    {
        const std::size_t start = at_;
        while (at_ < line_.size()) {
            const char16_t c = line_[at_];
            const bool exponentSign = (c == u'+' || c == u'-') && at_ > start && (line_[at_ - 1] | 0x20) == u'e'
                                      && (line_[start] != u'0' || start + 1 >= line_.size() || (line_[start + 1] | 0x20) != u'x');
            if (!(isWordPart(c) || c == u'.' || exponentSign))
                break;
            ++at_;
        }
        addToken(start, at_, CodeTokenKind::number);
    }

    void scanShellVariable()
    {
        const std::size_t start = at_++;
        if (at_ < line_.size() && line_[at_] == u'{') {
            const std::size_t close = line_.find(u'}', at_);
            at_ = close == std::u16string_view::npos ? line_.size() : close + 1;
        } else if (at_ < line_.size() && isWordStart(line_[at_])) {
            at_ = wordEnd(at_);
        } else if (at_ < line_.size() && (isDigit(line_[at_]) || std::u16string_view(u"@*#?$!-").find(line_[at_]) != std::u16string_view::npos)) {
            ++at_;
        }
        if (at_ - start > 1)
            addToken(start, at_, CodeTokenKind::variable);
    }

    void scanCommand()
    {
        const std::size_t start = at_++;
        if (at_ < line_.size())
            at_ = isWordStart(line_[at_]) ? wordEnd(at_) : at_ + 1;
        addToken(start, at_, CodeTokenKind::keyword);
    }

    static bool contains(const CodeLanguage::Words& words, std::u16string_view word)
    {
        return !words.empty() && words.count(word) != 0;
    }

    int scanWord()
    {
        const std::size_t start = at_;
        at_ = wordEnd(start);
        std::u16string_view word = line_.substr(start, at_ - start);
        // Python's string prefixes (f"", rb'') belong to their string.
        if (language_.tripleQuotedStrings && word.size() <= 2 && at_ < line_.size() && (line_[at_] == u'"' || line_[at_] == u'\'')
            && word.find_first_not_of(u"rRbBfFuU") == std::u16string_view::npos) {
            const int state = scanOne();
            if (!tokens_.empty() && tokens_.back().start == static_cast<qsizetype>(start + word.size()))
                tokens_.back() = {static_cast<qsizetype>(start), tokens_.back().length + static_cast<qsizetype>(word.size()), tokens_.back().kind};
            return state;
        }
        std::array<char16_t, 32> lowered{};
        if (language_.caseInsensitiveWords && word.size() <= lowered.size()) {
            for (std::size_t i = 0; i < word.size(); ++i)
                lowered[i] = word[i] < 0x80 && word[i] >= u'A' && word[i] <= u'Z' ? char16_t(word[i] | 0x20) : word[i];
            word = std::u16string_view(lowered.data(), word.size());
        }
        const bool titled = expectTitle_;
        expectTitle_ = false;
        if (contains(language_.keywords, word)) {
            addToken(start, at_, CodeTokenKind::keyword);
            expectTitle_ = contains(language_.definers, word);
        } else if (contains(language_.literals, word)) {
            addToken(start, at_, CodeTokenKind::literal);
        } else if (titled) {
            addToken(start, at_, CodeTokenKind::title);
        } else if (contains(language_.types, word)) {
            addToken(start, at_, CodeTokenKind::type);
        } else if (contains(language_.builtIns, word)) {
            addToken(start, at_, CodeTokenKind::builtIn);
        }
        return outside;
    }

    const CodeLanguage& language_;
    std::u16string_view line_;
    std::vector<CodeToken>& tokens_;
    std::size_t at_ = 0;
    bool expectTitle_ = false;
};

} // namespace

int CodeTokenizer::tokenizeLine(const CodeLanguage& language, QStringView line, int state, std::vector<CodeToken>& tokens)
{
    return CodeLineScanner(language, line, tokens).scan(state);
}

std::vector<CodeToken> CodeTokenizer::tokenize(const CodeLanguage& language, QStringView text)
{
    std::vector<CodeToken> tokens;
    int state = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const std::size_t first = tokens.size();
        state = tokenizeLine(language, text.mid(lineStart, lineEnd - lineStart), state, tokens);
        for (std::size_t i = first; i < tokens.size(); ++i)
            tokens[i].start += lineStart;
        lineStart = lineEnd + 1;
    }
    return tokens;
}

} // namespace keldra
