/*
 * Turns text into coloured stretches with a small hand-written scanner that sees one line at a
 * time. tokenize cuts the text at "\n" and passes each line to tokenizeLine, which builds a
 * CodeLineScanner for it; scan first continues whatever the start state says is open, then takes
 * one token after another from a shared cursor. The returned state is all that one line hands to
 * the next, so lines must be scanned in order, beginning at 0. Flags and word lists in the
 * language choose which rules apply, and Markdown follows a line scanner of its own.
 */
#include "core/CodeTokenizer.h"

#include "core/CodeLanguage.h"

#include <algorithm>
#include <array>

namespace keldra {

namespace {

// Unscoped on purpose of use: the names convert to the plain int that the public functions
// exchange. outside has to stay 0, because tokenize starts from a literal 0.
enum CodeScanState : int {
    outside = 0, inBlockComment = 1, inTripleDouble = 2, inTripleSingle = 3, inBackticks = 4,
    inFencedBackticks = 5, inFencedTildes = 6, inTag = 7
};

// Borrows the text without copying it, so the view is good only while the caller's text lives.
std::u16string_view viewOf(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// An empty prefix never matches, so a language that leaves a comment marker empty simply has no
// such comment. at may equal the line's length, which gives false, but must not exceed it, or
// substr throws.
bool startsAt(std::u16string_view line, std::size_t at, std::u16string_view prefix)
{
    return !prefix.empty() && line.substr(at, prefix.size()) == prefix;
}

// Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both. Beyond
// ASCII each UTF-16 unit is judged alone; half of a surrogate pair is not a letter and stays
// plain.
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

// Lives for a single line and keeps references to the language and the token list, so both must
// outlive it. Each scanning step has to move at_ forward, since the loops run until it reaches the
// line's end.
class CodeLineScanner {
public:
    CodeLineScanner(const CodeLanguage& language, QStringView line, std::vector<CodeToken>& tokens)
        : language_(language), line_(viewOf(line)), tokens_(tokens)
    {
    }

    int scan(int state)
    {
        // Markdown is split off first because it has its own fence states, which resume does not
        // handle.
        if (language_.markdownSyntax)
            return scanMarkdownLine(state);
        // Only a line that starts outside everything can open with a key; inside an open construct
        // the same text is just more of its content.
        if (language_.yamlSyntax && state == outside)
            scanYamlLineStart();
        // When the construct does not close on this line, the whole line belongs to it and the
        // same state goes on to the next line.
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
        // Empty stretches are dropped here, so callers need not check, for instance when an open
        // comment continues over an empty line. Positions count from the line's start until
        // tokenize shifts them.
        if (end > start)
            tokens_.push_back({static_cast<qsizetype>(start), static_cast<qsizetype>(end - start), kind});
    }

    // Continues a comment or string left open on the line before; false while it stays open.
    bool resume(int state)
    {
        if (state == inBlockComment)
            return closeAfter(0, 0, language_.blockCommentClose, CodeTokenKind::comment);
        // The opening backtick was on an earlier line, so the search for the closing one starts at
        // the very first unit.
        if (state == inBackticks)
            return closeString(0, u'`', true);
        if (state == inTag)
            return scanTagBody();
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
        // A new string skips its own opening quote, which would otherwise be found at once as the
        // closing one.
        std::size_t i = fromLineBefore ? start : start + 1;
        while (i < line_.size() && line_[i] != quote)
            i += language_.backslashEscapes && line_[i] == u'\\' ? 2 : 1;
        const bool closed = i < line_.size();
        at_ = closed ? i + 1 : line_.size();
        // keyFollows looks from at_, so the cursor must already be behind the string when it is
        // called.
        addToken(start, at_, keyFollows() ? CodeTokenKind::attribute : CodeTokenKind::string);
        return closed;
    }

    // Tells a key from a value by what comes after the closing quote. In "name" : 1 the cursor is
    // at 6, the blank is skipped and the colon at 7 makes the string an attribute.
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
        // In shell and YAML a marker counts only at the line's start or after a blank, so the # in
        // a#b stays plain while the one in a #b opens a comment. The first prefix that matches
        // decides.
        for (const std::u16string_view prefix : language_.lineComments)
            if (startsAt(line_, i, prefix))
                return !(language_.shellSyntax || language_.yamlSyntax) || i == 0 || line_[i - 1] == u' '
                    || line_[i - 1] == u'\t';
        return false;
    }

    // One token or one plain character; returns the state when a comment or string stays open.
    int scanOne()
    {
        const std::size_t start = at_;
        const char16_t c = line_[start];
        // The order of the tests is part of the rules: comments come before quotes and words, and
        // longer openers before the shorter ones they begin with.
        if (c == u' ' || c == u'\t') {
            ++at_;
        } else if (lineCommentAt(start)) {
            at_ = line_.size();
            addToken(start, at_, CodeTokenKind::comment);
        } else if (startsAt(line_, start, language_.blockCommentOpen)) {
            if (!closeAfter(start, start + language_.blockCommentOpen.size(), language_.blockCommentClose, CodeTokenKind::comment))
                return inBlockComment;
        } else if (language_.markupSyntax) {
            // For markup languages this takes everything that is not a blank or a comment, so none
            // of the later branches run for them.
            return scanMarkup() ? outside : inTag;
        } else if (language_.yamlSyntax && (c == u'&' || c == u'*') && start + 1 < line_.size() && isWordStart(line_[start + 1])) {
            at_ = nameEnd(start + 1);
            addToken(start, at_, CodeTokenKind::variable);
        } else if (language_.tripleQuotedStrings && (startsAt(line_, start, u"\"\"\"") || startsAt(line_, start, u"'''"))) {
            // Has to be tried before ordinary quotes, or """ would be read as an empty string
            // followed by a new opening quote. The state remembers which of the two quotes was
            // used, as only the same one closes it.
            const std::u16string_view closer = line_.substr(start, 3);
            if (!closeAfter(start, start + 3, closer, CodeTokenKind::string))
                return closer[0] == u'"' ? inTripleDouble : inTripleSingle;
        } else if (language_.quotes.find(c) != std::u16string_view::npos) {
            // An unclosed string normally ends with its line and the next one starts outside; only
            // backticks in a language that allows it carry on.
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
            // Dotted names are taken whole: for @app.route( the first word ends at 4, the dot is
            // followed by a letter, and the token ends at 10, before the parenthesis.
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

    // A tag, attribute or anchor name: a word that may hold "-", "." and ":".
    std::size_t nameEnd(std::size_t from) const
    {
        std::size_t i = from;
        while (i < line_.size() && (isWordPart(line_[i]) || line_[i] == u'-' || line_[i] == u'.' || line_[i] == u':'))
            ++i;
        return i;
    }

    // YAML's line openers: a document marker, a list dash, and a plain key before ":".
    void scanYamlLineStart()
    {
        // Needs the marker in the first column. Whatever follows it on the line is scanned as
        // usual from position 3.
        if (startsAt(line_, 0, u"---") || startsAt(line_, 0, u"...")) {
            at_ = 3;
            addToken(0, at_, CodeTokenKind::meta);
            return;
        }
        std::size_t i = line_.find_first_not_of(u' ');
        // Steps over nested dashes, as in "- - key: 1", without colouring them.
        while (i != std::u16string_view::npos && startsAt(line_, i, u"- "))
            i = line_.find_first_not_of(u' ', i + 2);
        if (i == std::u16string_view::npos || !isWordStart(line_[i]))
            return;
        std::size_t end = i;
        while (end < line_.size() && line_[end] != u':' && line_[end] != u'#')
            ++end;
        if (end < line_.size() && line_[end] == u':' && (end + 1 == line_.size() || line_[end + 1] == u' ')) {
            std::size_t keyEnd = end;
            // Blanks between the key and its colon are not coloured.
            while (keyEnd > i && line_[keyEnd - 1] == u' ')
                --keyEnd;
            addToken(i, keyEnd, CodeTokenKind::attribute);
            at_ = end;
        }
    }

    // Markup outside tags: a tag, a declaration, an entity or a plain character. False while a tag
    // stays open at the line's end.
    bool scanMarkup()
    {
        const std::size_t start = at_;
        const char16_t c = line_[start];
        // A zero unit stands in past the line's end, so a "<" that comes last fails the tests
        // below and stays plain.
        const char16_t next = start + 1 < line_.size() ? line_[start + 1] : u'\0';
        // scanOne tries the language's block comment first, so a declared opener such as <!-- does
        // not get here.
        if (c == u'<' && (next == u'?' || next == u'!')) {
            const std::size_t close = line_.find(u'>', start);
            at_ = close == std::u16string_view::npos ? line_.size() : close + 1;
            addToken(start, at_, CodeTokenKind::meta);
        } else if (c == u'<' && (isWordStart(next) || (next == u'/' && start + 2 < line_.size() && isWordStart(line_[start + 2])))) {
            // Only the name is coloured, not the brackets or the slash: in </div> the token runs
            // from 2 to 5.
            const std::size_t name = next == u'/' ? start + 2 : start + 1;
            at_ = nameEnd(name);
            addToken(name, at_, CodeTokenKind::keyword);
            return scanTagBody();
        } else if (c == u'&') {
            const std::size_t close = line_.find(u';', start);
            // A lone & is common in text, so it counts as an entity only when a semicolon follows
            // within 32 units, with at least one unit between and only word characters or # there.
            // &#39; passes, while "&;" and "a & b;" stay plain.
            const bool entity = close != std::u16string_view::npos && close > start + 1 && close - start <= 32
                && std::all_of(line_.begin() + start + 1, line_.begin() + close, [](char16_t part) { return isWordPart(part) || part == u'#'; });
            at_ = entity ? close + 1 : start + 1;
            if (entity)
                addToken(start, at_, CodeTokenKind::literal);
        } else {
            ++at_;
        }
        return true;
    }

    // Inside a tag: attribute names and quoted values up to ">"; false when the line ends first.
    bool scanTagBody()
    {
        while (at_ < line_.size()) {
            const char16_t c = line_[at_];
            if (c == u'>') {
                ++at_;
                return true;
            }
            // Quoted values are jumped over as a whole, so a ">" inside one does not end the tag.
            if (c == u'"' || c == u'\'') {
                closeString(at_, c, false);
            } else if (isWordStart(c)) {
                const std::size_t start = at_;
                at_ = nameEnd(start);
                addToken(start, at_, CodeTokenKind::attribute);
            } else {
                ++at_;
            }
        }
        return false;
    }

    // A Markdown line: fenced code, headings, quotes and rules colour the whole line; any other
    // line has its list marker and inline spans.
    int scanMarkdownLine(int state)
    {
        const std::size_t indent = line_.find_first_not_of(u' ');
        // Fences, headings, quotes and rules allow at most three spaces before them. A blank line
        // has no indent at all and so never opens or closes a fence.
        const bool fenceIndent = indent != std::u16string_view::npos && indent < 4;
        if (state == inFencedBackticks || state == inFencedTildes) {
            // Coloured before the closer is looked for, so the closing fence line gets the colour
            // too. Each kind of fence is closed only by its own mark.
            addToken(0, line_.size(), CodeTokenKind::string);
            const std::u16string_view closer = state == inFencedBackticks ? u"```" : u"~~~";
            return fenceIndent && startsAt(line_, indent, closer) ? outside : state;
        }
        if (!fenceIndent) {
            // Deeper lines still get their spans, which keeps the markers of nested list items
            // coloured.
            if (indent != std::u16string_view::npos)
                scanMarkdownSpans(indent);
            return outside;
        }
        const std::u16string_view rest = line_.substr(indent);
        if (startsAt(rest, 0, u"```") || startsAt(rest, 0, u"~~~")) {
            addToken(0, line_.size(), CodeTokenKind::string);
            return rest[0] == u'`' ? inFencedBackticks : inFencedTildes;
        }
        // find_first_not_of gives npos for a line made only of hashes, and min turns that into the
        // length. "## a" gives 2 and is a heading; "#tag" has no blank after the hash and "#######
        // a" has seven, so neither is.
        const std::size_t hashes = std::min(rest.find_first_not_of(u'#'), rest.size());
        if (hashes >= 1 && hashes <= 6 && (hashes == rest.size() || rest[hashes] == u' ')) {
            addToken(indent, line_.size(), CodeTokenKind::title);
        } else if (rest[0] == u'>') {
            addToken(indent, line_.size(), CodeTokenKind::comment);
        } else if (isMarkdownRule(rest)) {
            addToken(indent, line_.size(), CodeTokenKind::meta);
        } else {
            scanMarkdownSpans(indent);
        }
        return outside;
    }

    // Needs at least one unit in rest, which holds because rest starts at the line's first
    // non-blank. "- - -" has three marks and passes; "--" has too few and "--- a" holds another
    // character.
    static bool isMarkdownRule(std::u16string_view rest)
    {
        const char16_t mark = rest[0];
        if (mark != u'-' && mark != u'*' && mark != u'_')
            return false;
        std::size_t marks = 0;
        for (const char16_t c : rest) {
            if (c == mark)
                ++marks;
            else if (c != u' ')
                return false;
        }
        return marks >= 3;
    }

    void scanMarkdownSpans(std::size_t from)
    {
        // from must point at a unit of the line, as line_[at_] is read below without a check.
        at_ = from;
        // A bullet or a number followed by "." or ")" and a space marks a list item.
        std::size_t marker = at_;
        // Reads at most nine digits. For "12. x" marker stops at 2 on the dot, a blank follows at
        // 3, and the token covers 0 to 3. For a bullet marker stays on the bullet itself, so the
        // same end fits both.
        while (marker < line_.size() && marker - at_ < 9 && isDigit(line_[marker]))
            ++marker;
        const bool numbered = marker > at_ && marker < line_.size() && (line_[marker] == u'.' || line_[marker] == u')');
        const bool bullet = marker == at_ && std::u16string_view(u"-*+").find(line_[at_]) != std::u16string_view::npos;
        if ((numbered || bullet) && marker + 1 < line_.size() && line_[marker + 1] == u' ') {
            addToken(at_, marker + 1, CodeTokenKind::keyword);
            at_ = marker + 1;
        }
        while (at_ < line_.size())
            scanMarkdownSpan();
    }

    void scanMarkdownSpan()
    {
        const std::size_t start = at_;
        const char16_t c = line_[start];
        std::size_t run = start;
        while (run < line_.size() && line_[run] == c)
            ++run;
        if (c == u'\\') {
            // The escaped character is skipped as well, so that it cannot open a span; min keeps a
            // backslash at the line's end from pushing the cursor too far.
            at_ = std::min(start + 2, line_.size());
        } else if (c == u'`') {
            // A code span closes at a run of as many backticks.
            const std::u16string_view ticks = line_.substr(start, run - start);
            std::size_t close = line_.find(ticks, run);
            while (close != std::u16string_view::npos && close + ticks.size() < line_.size() && line_[close + ticks.size()] == u'`')
                close = line_.find(ticks, close + ticks.size() + 1);
            // Without a closer only the opening backticks are passed, and the text behind them is
            // scanned for other spans.
            at_ = close == std::u16string_view::npos ? run : close + ticks.size();
            if (close != std::u16string_view::npos)
                addToken(start, at_, CodeTokenKind::string);
        } else if ((c == u'*' || c == u'_') && run < line_.size() && line_[run] != u' '
                   && (c == u'*' || start == 0 || !isWordPart(line_[start - 1]))) {
            // "**bold**" has width 2; the search starts at 3, so at least one unit lies between
            // the marks, finds the closer at 6 and makes 0 to 8 strong. The conditions above leave
            // "2 * 3" and the underscore in snake_case plain.
            const std::size_t width = run - start >= 2 ? 2 : 1;
            const std::u16string_view delimiter = line_.substr(start, width);
            std::size_t close = line_.find(delimiter, start + width + 1);
            // Marks with a blank before them cannot close a span, so the search goes on behind
            // them.
            while (close != std::u16string_view::npos && line_[close - 1] == u' ')
                close = line_.find(delimiter, close + 1);
            // The whole run is passed when nothing closes it. In "**a*" a step of one would let
            // the second star pair with the last and make an italic stretch.
            at_ = close == std::u16string_view::npos ? run : close + width;
            if (close != std::u16string_view::npos)
                addToken(start, at_, width == 2 ? CodeTokenKind::strong : CodeTokenKind::emphasis);
        } else if (c == u'[') {
            // A link: its text in brackets, then its address in parentheses.
            const std::size_t textEnd = line_.find(u']', start);
            const bool linked = textEnd != std::u16string_view::npos && textEnd + 1 < line_.size() && line_[textEnd + 1] == u'(';
            const std::size_t addressEnd = linked ? line_.find(u')', textEnd) : std::u16string_view::npos;
            // Brackets that are no link give up only the "[", so spans inside them are still
            // found. "[a](b)" gives 0 to 3 for the text and 3 to 6 for the address.
            at_ = addressEnd == std::u16string_view::npos ? start + 1 : addressEnd + 1;
            if (addressEnd != std::u16string_view::npos) {
                addToken(start, textEnd + 1, CodeTokenKind::attribute);
                addToken(textEnd + 1, at_, CodeTokenKind::variable);
            }
        } else if (c == u'<' && (startsAt(line_, start + 1, u"http://") || startsAt(line_, start + 1, u"https://"))) {
            const std::size_t close = line_.find(u'>', start);
            at_ = close == std::u16string_view::npos ? start + 1 : close + 1;
            if (close != std::u16string_view::npos)
                addToken(start, at_, CodeTokenKind::variable);
        } else {
            at_ = c == u'*' || c == u'_' ? run : start + 1;
        }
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
            // Lets 1e-5 be one number. After 0x an e is a digit, so 0xe+1 ends at the plus and
            // gives 0xe and 1. Letters, underscores and dots are taken without checking the form,
            // which covers suffixes and 1_000.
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
            // Braces are read up to the first "}", names as far as they go, and digits or special
            // parameters as a single character, so $10 is $1 followed by a number.
            at_ = wordEnd(at_);
        } else if (at_ < line_.size() && (isDigit(line_[at_]) || std::u16string_view(u"@*#?$!-").find(line_[at_]) != std::u16string_view::npos)) {
            ++at_;
        }
        // A dollar sign with nothing usable behind it stays plain.
        if (at_ - start > 1)
            addToken(start, at_, CodeTokenKind::variable);
    }

    void scanCommand()
    {
        const std::size_t start = at_++;
        // A command is a backslash and a word, as in \begin, or a backslash and one other
        // character, as in \%. At the line's end the backslash stands alone.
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
            // The next unit is a quote, so this call reads the string, and its token is then
            // stretched back over the prefix: for rb"x" it changes from 2 to 5 into 0 to 5. The
            // state is passed on because the string may be triple-quoted and still open.
            const int state = scanOne();
            if (!tokens_.empty() && tokens_.back().start == static_cast<qsizetype>(start + word.size()))
                tokens_.back() = {static_cast<qsizetype>(start), tokens_.back().length + static_cast<qsizetype>(word.size()), tokens_.back().kind};
            return state;
        }
        // word points into this buffer after lowering, so the buffer must live until the lookups
        // are done. Only ASCII capitals change, and words over 32 units are compared as written.
        std::array<char16_t, 32> lowered{};
        if (language_.caseInsensitiveWords && word.size() <= lowered.size()) {
            for (std::size_t i = 0; i < word.size(); ++i)
                lowered[i] = word[i] < 0x80 && word[i] >= u'A' && word[i] <= u'Z' ? char16_t(word[i] | 0x20) : word[i];
            word = std::u16string_view(lowered.data(), word.size());
        }
        // Taken and cleared before the word is sorted, so the mark lasts for one word only; blanks
        // and punctuation in between leave it alone. Keywords and literals are tested first and
        // keep their colour even after a definer.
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
    // The next unit to read; everything before it has been dealt with.
    std::size_t at_ = 0;
    // Set after a keyword that introduces a name. It is not part of the line state, so a name on
    // the following line is not coloured as a title.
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
    // Uses <= so that an empty text, or the empty line after a final "\n", still goes through the
    // scanner; the loop ends because lineStart then becomes size + 1.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const std::size_t first = tokens.size();
        state = tokenizeLine(language, text.mid(lineStart, lineEnd - lineStart), state, tokens);
        // Shifts only the tokens this line added. In "ab\ncd" the second line starts at 3, so its
        // token at 0 moves to 3.
        for (std::size_t i = first; i < tokens.size(); ++i)
            tokens[i].start += lineStart;
        lineStart = lineEnd + 1;
    }
    return tokens;
}

} // namespace keldra
