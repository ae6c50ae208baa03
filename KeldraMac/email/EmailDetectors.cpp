#include "email/EmailDetectors.h"

#include "email/IcuExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

namespace keldra {

namespace {

// The text is aliased, not copied: it must outlive the matcher's use of it.
icu::UnicodeString aliasOf(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// Lets go of the text a search was made in.
void release(icu::RegexMatcher* matcher)
{
    static const icu::UnicodeString nothing;
    matcher->reset(nothing);
}

enum class Pattern { listMarker, separator, strong, emphasis, image };

const IcuExpression& expression(Pattern pattern)
{
    static const IcuExpression expressions[] = {
        {u"^([ \\t]*)([-*\\u2022+]|\\d{1,3}[.)])[ \\t]+(?=\\S)", 0},
        {u"^-{2,}\\s*original message\\s*-{2,}$", UREGEX_CASE_INSENSITIVE},
        {u"(?<![\\w*])\\*(?=[^\\s*])([^*\\n]{1,200}?)(?<=[^\\s*])\\*(?![\\w*])", 0},
        {u"(?<![\\w_])_(?=[^\\s_])([^_\\n]{1,200}?)(?<=[^\\s_])_(?![\\w_])", 0},
        {u"\\[image: ?([^\\]\\n]{1,200})\\]", UREGEX_CASE_INSENSITIVE},
    };
    return expressions[int(pattern)];
}

icu::RegexMatcher* matcherFor(Pattern pattern, const icu::UnicodeString& input)
{
    // A matcher holds the state of one search: one per thread and expression.
    thread_local std::array<std::unique_ptr<icu::RegexMatcher>, 5> matchers;
    std::unique_ptr<icu::RegexMatcher>& matcher = matchers[int(pattern)];
    const IcuExpression& shared = expression(pattern);
    if (!shared.pattern())
        return nullptr;
    if (!matcher) {
        UErrorCode status = U_ZERO_ERROR;
        matcher.reset(shared.pattern()->matcher(status));
        if (U_FAILURE(status)) {
            matcher.reset();
            return nullptr;
        }
    }
    matcher->reset(input);
    return matcher.get();
}

bool mayStartListMarker(QStringView text)
{
    for (QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        return c == u'-' || c == u'*' || c == u'+' || c == QChar(0x2022) || c.isDigit();
    }
    return false;
}

// Letters, decimal digits and the connector "_": a subset of ICU's \w, so a unit found here is
// surely a word character to the expression too.
bool isSurelyWordUnit(QChar c)
{
    return c == u'_' || c.isLetter() || c.category() == QChar::Number_DecimalDigit;
}

bool isAsciiSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Units whose class every expression here reads alike and the shortcuts read the same: printable
// ASCII, tab and the line breaks. Other controls and all beyond ASCII are left to the expression.
bool isPlainUnit(QChar c)
{
    return (c >= u' ' && c < QChar(0x7F)) || c == u'\t' || c == u'\n' || c == u'\r';
}

// A shortcut's answer: sure of the match or of none, or unsure, when the expression decides.
template <class Match>
struct Settled {
    bool sure = false;
    std::optional<Match> match;

    static Settled none() { return {true, std::nullopt}; }
};

using SettledMark = Settled<EmailDetectors::Marked>;

// The strong or emphasis expression at an opening mark, settled without the matcher where it can
// be: the marked text holds no mark and no line break, so its only possible end is the next mark on
// the line, and the units around the two marks decide. Such an opening fails, or matches when those
// units are plain and the text between is surely short enough.
SettledMark settleEmphasis(QStringView text, qsizetype at, QChar mark, EmailSpan::Kind kind)
{
    const qsizetype size = text.size();
    if (at + 1 >= size)
        return SettledMark::none();
    // Rules ("* * *") and lone marks fail at the unit after the mark.
    const QChar next = text[at + 1];
    if (next == mark || next == u' ' || next == u'\t' || next == u'\n' || next == u'\r')
        return SettledMark::none();
    if (at > 0 && (text[at - 1] == mark || isSurelyWordUnit(text[at - 1])))
        return SettledMark::none();
    // At most 200 code points: 400 units.
    const QStringView after = text.sliced(at + 1, std::min<qsizetype>(size - at - 1, 401));
    const qsizetype found = after.indexOf(mark);
    if (found < 0 || after.first(found).contains(u'\n'))
        return SettledMark::none();
    const qsizetype close = at + 1 + found;
    if (isAsciiSpace(text[close - 1]))
        return SettledMark::none();
    if (close + 1 < size && (text[close + 1] == mark || isSurelyWordUnit(text[close + 1])))
        return SettledMark::none();
    const bool plain = (at == 0 || isPlainUnit(text[at - 1])) && isPlainUnit(next) && isPlainUnit(text[close - 1])
        && (close + 1 == size || isPlainUnit(text[close + 1]));
    if (!plain || close - at - 1 > 200)
        return {};
    return {true, EmailDetectors::Marked{kind, {at, close + 1}, {at + 1, close}}};
}

// The image expression at a "[", settled without the matcher when its head is ASCII: the
// placeholder's text holds no "]" and no line break, so it ends at the first "]".
SettledMark settleImage(QStringView text, qsizetype at)
{
    const qsizetype size = text.size();
    const QStringView head = text.sliced(at, std::min<qsizetype>(size - at, 7));
    if (std::any_of(head.begin(), head.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return {};
    if (!head.startsWith(QLatin1String("[image:"), Qt::CaseInsensitive))
        return SettledMark::none();
    const qsizetype colonEnd = at + 7;
    const qsizetype textStart = colonEnd < size && text[colonEnd] == u' ' ? colonEnd + 1 : colonEnd;
    const qsizetype limit = std::min(size, textStart + 201);
    for (qsizetype close = textStart; close < limit; ++close) {
        if (text[close] == u'\n')
            return SettledMark::none();
        if (text[close] != u']')
            continue;
        const EmailRange whole{at, close + 1};
        if (close > textStart)
            return {true, EmailDetectors::Marked{EmailSpan::Kind::image, whole, {textStart, close}}};
        // "[image: ]": the space is the text.
        if (textStart > colonEnd)
            return {true, EmailDetectors::Marked{EmailSpan::Kind::image, whole, {colonEnd, close}}};
        return SettledMark::none();
    }
    // Past 200 units the text may still be 200 code points.
    return limit == size ? SettledMark::none() : SettledMark{};
}

std::optional<EmailDetectors::Marked> matchMarkAt(icu::RegexMatcher* matcher, qsizetype at, qsizetype size,
                                                  EmailSpan::Kind kind)
{
    UErrorCode status = U_ZERO_ERROR;
    matcher->region(at, size, status);
    matcher->useTransparentBounds(true);
    if (U_FAILURE(status) || !matcher->lookingAt(status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    const int32_t innerStart = matcher->start(1, status);
    const int32_t innerEnd = matcher->end(1, status);
    if (U_FAILURE(status) || innerStart < 0)
        return std::nullopt;
    return EmailDetectors::Marked{kind, {start, end}, {innerStart, innerEnd}};
}

// Every match of a mark expression, in text order. A mark can only begin at its opening character,
// so only those are tried: settled by the shortcuts where they are sure, otherwise by the matcher
// placed there (seeing the text around it, for the tests before and after).
void collectMarks(QStringView text, Pattern pattern, QChar opening, EmailSpan::Kind kind,
                  EmailDetectors::Deciding deciding, std::vector<EmailDetectors::Marked>& into)
{
    const icu::UnicodeString input = aliasOf(text);
    icu::RegexMatcher* matcher = matcherFor(pattern, input);
    if (!matcher)
        return;
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at)) {
        SettledMark settled;
        if (deciding == EmailDetectors::Deciding::shortcuts)
            settled = pattern == Pattern::image ? settleImage(text, at) : settleEmphasis(text, at, opening, kind);
        const std::optional<EmailDetectors::Marked> mark =
            settled.sure ? settled.match : matchMarkAt(matcher, at, text.size(), kind);
        if (!mark) {
            ++at;
            continue;
        }
        into.push_back(*mark);
        at = std::max<qsizetype>(mark->whole.upper, at + 1);
    }
    release(matcher);
}

// Where the list marker expression's groups lie.
struct MarkerMatch {
    qsizetype indent = 0;
    qsizetype markerStart = 0;
    qsizetype markerEnd = 0;
    qsizetype end = 0;
};

// The list marker expression, settled without the matcher where the units that decide are ASCII:
// blanks, a bullet or up to three digits and "." or ")", blanks, and something that is no blank.
Settled<MarkerMatch> settleListMarker(QStringView text)
{
    using Answer = Settled<MarkerMatch>;
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    if (start == size)
        return Answer::none();
    const QChar first = text[start];
    qsizetype markerEnd = start + 1;
    if (isAsciiDigit(first)) {
        qsizetype digitsEnd = start + 1;
        while (digitsEnd < size && digitsEnd - start < 3 && isAsciiDigit(text[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd == size)
            return Answer::none();
        const QChar after = text[digitsEnd];
        // A digit beyond ASCII may carry the number on.
        if (after.unicode() >= 0x80)
            return {};
        if (after != u'.' && after != u')')
            return Answer::none();
        markerEnd = digitsEnd + 1;
    } else if (first != u'-' && first != u'*' && first != u'+' && first != QChar(0x2022)) {
        return first.unicode() < 0x80 ? Answer::none() : Answer{};
    }
    qsizetype end = markerEnd;
    while (end < size && (text[end] == u' ' || text[end] == u'\t'))
        ++end;
    if (end == markerEnd || end == size)
        return Answer::none();
    const QChar following = text[end];
    if (!isPlainUnit(following))
        return {};
    if (following == u'\n' || following == u'\r')
        return Answer::none();
    return {true, MarkerMatch{start, start, markerEnd, end}};
}

// A bullet's text is shared rather than made for every item.
QString markerText(QStringView written)
{
    if (written.size() == 1) {
        switch (written.front().unicode()) {
        case u'-':
            return QStringLiteral("-");
        case u'*':
            return QStringLiteral("*");
        case u'+':
            return QStringLiteral("+");
        case u'\u2022':
            return QStringLiteral("\u2022");
        }
    }
    return written.toString();
}

std::optional<MarkerMatch> matchListMarker(QStringView text)
{
    const icu::UnicodeString input = aliasOf(text);
    icu::RegexMatcher* matcher = matcherFor(Pattern::listMarker, input);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::optional<MarkerMatch> result;
    if (matcher->find(status) && U_SUCCESS(status)) {
        const MarkerMatch match{matcher->end(1, status), matcher->start(2, status), matcher->end(2, status),
                                matcher->end(status)};
        if (U_SUCCESS(status))
            result = match;
    }
    release(matcher);
    return result;
}

bool beginsWithAny(QStringView text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

bool EmailDetectors::isBlank(QChar c)
{
    // The only ASCII space separator is the space itself.
    if (c.unicode() < 0x80)
        return c == u'\t' || c == u' ';
    return c.category() == QChar::Separator_Space;
}

QStringView EmailDetectors::trimmedBlanks(QStringView text)
{
    const EmailRange kept = trimmedRange(text, {0, text.size()}, isBlank);
    return text.sliced(kept.lower, kept.length());
}

std::vector<EmailDetectors::Line> EmailDetectors::lines(QStringView units)
{
    std::vector<Line> result;
    qsizetype start = 0;
    const qsizetype count = units.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = units[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakEnd = (c == u'\r' && i + 1 < count && units[i + 1] == u'\n') ? i + 2 : i + 1;
        result.push_back({{start, i}, {i, breakEnd}});
        start = breakEnd;
        i = breakEnd - 1;
    }
    result.push_back({{start, count}, {count, count}});
    return result;
}

EmailDetectors::QuotePrefix EmailDetectors::quoteDepth(QStringView units, qsizetype start, qsizetype end)
{
    QuotePrefix prefix;
    qsizetype i = start;
    qsizetype prefixEnd = start;
    while (i < end) {
        if (units[i] == u'>') {
            ++prefix.depth;
            ++i;
            if (i < end && units[i] == u' ')
                ++i;
            prefixEnd = i;
            continue;
        }
        if (prefix.depth == 0 || units[i] != u' ')
            break;
        qsizetype next = i;
        while (next < end && units[next] == u' ')
            ++next;
        if (next >= end || units[next] != u'>')
            break;
        i = next;
    }
    prefix.length = prefixEnd - start;
    return prefix;
}

std::optional<EmailDetectors::ListMarker> EmailDetectors::listMarker(QStringView text, Deciding deciding)
{
    if (!mayStartListMarker(text))
        return std::nullopt;
    const Settled<MarkerMatch> settled = deciding == Deciding::shortcuts ? settleListMarker(text) : Settled<MarkerMatch>{};
    const std::optional<MarkerMatch> match = settled.sure ? settled.match : matchListMarker(text);
    if (!match)
        return std::nullopt;
    const QStringView written = text.sliced(match->markerStart, match->markerEnd - match->markerStart);
    const QChar first = written.front();
    // "- - -" is a rule, not an item.
    if ((first == u'-' || first == u'*') && match->end < text.size() && text[match->end] == first)
        return std::nullopt;
    ListMarker marker;
    marker.indent = match->indent;
    marker.marker = markerText(written);
    marker.length = match->end;
    marker.ordered = first.isDigit();
    return marker;
}

bool EmailDetectors::isRule(QStringView text)
{
    const QStringView trimmed = trimmedBlanks(text);
    if (trimmed.size() <= 2)
        return false;
    const QChar mark = trimmed[0];
    if (mark != u'-' && mark != u'_' && mark != u'=' && mark != u'*')
        return false;
    qsizetype marks = 0;
    for (QChar c : trimmed) {
        if (c == mark)
            ++marks;
        else if (c != u' ')
            return false;
    }
    return marks > 2;
}

std::optional<int> EmailDetectors::originalMessageStart(const QStringList& lines, int k)
{
    if (k < 0 || k >= lines.size())
        return std::nullopt;
    // Most lines start none of the headers: they are looked at in place, not copied.
    const QStringView line = trimmedBlanks(lines[k]);
    // Every header begins with one of these: most lines are passed over at their first unit.
    const char16_t first = line.isEmpty() ? 0 : line.front().unicode();
    if (first != u'-' && first != u'O' && first != u'L' && first != u'A' && first != u'E' && first != u'F')
        return std::nullopt;

    const icu::UnicodeString input = aliasOf(line);
    icu::RegexMatcher* matcher = line.startsWith(QLatin1String("--")) ? matcherFor(Pattern::separator, input) : nullptr;
    if (matcher) {
        UErrorCode status = U_ZERO_ERROR;
        const bool separator = matcher->find(status) && U_SUCCESS(status);
        release(matcher);
        if (separator)
            return 1;
    }
    if (first == u'-')
        return std::nullopt;

    if (beginsWithAny(line, {"On ", "Le ", "Am ", "El "})) {
        QString joined;
        for (int i = k; i < std::min<int>(k + 3, lines.size()); ++i) {
            const QStringView next = trimmedBlanks(lines[i]);
            if (next.isEmpty())
                break;
            if (i > k)
                joined += u' ';
            joined += next;
            const QString lower = joined.toLower();
            for (const char16_t* ending : {u"wrote:", u"a \u00e9crit :", u"schrieb:", u"escribi\u00f3:"})
                if (lower.endsWith(QStringView(ending)))
                    return i - k + 1;
        }
        return std::nullopt;
    }

    if (line.startsWith(QLatin1String("From:"))) {
        for (int i = k + 1; i <= k + 5 && i < lines.size(); ++i) {
            const QStringView next = trimmedBlanks(lines[i]);
            if (next.isEmpty())
                return std::nullopt;
            if (next.startsWith(QLatin1String("Sent:")) || next.startsWith(QLatin1String("Date:")))
                return 1;
        }
    }
    return std::nullopt;
}

std::vector<EmailDetectors::Marked> EmailDetectors::marks(QStringView text, Deciding deciding)
{
    std::vector<Marked> found;
    collectMarks(text, Pattern::strong, u'*', EmailSpan::Kind::strong, deciding, found);
    collectMarks(text, Pattern::emphasis, u'_', EmailSpan::Kind::emphasis, deciding, found);
    collectMarks(text, Pattern::image, u'[', EmailSpan::Kind::image, deciding, found);
    return found;
}

std::optional<int> EmailDetectors::wrapWidth(std::vector<qsizetype> lineLengths)
{
    std::erase_if(lineLengths, [](qsizetype length) { return length < 30; });
    if (lineLengths.size() < 3)
        return std::nullopt;
    const std::size_t n = lineLengths.size();
    const std::size_t index = std::min(n - 1, std::size_t(double(n) * 0.9));
    std::nth_element(lineLengths.begin(), lineLengths.begin() + std::ptrdiff_t(index), lineLengths.end());
    const qsizetype width = lineLengths[index];
    if (width < 55 || width > 100)
        return std::nullopt;
    return int(width);
}

} // namespace keldra
