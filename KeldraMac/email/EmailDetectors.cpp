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

// Whether the strong or emphasis expression surely fails at this opening mark, found without the
// matcher: the marked text holds no mark and no line break, so its only possible end is the next
// mark on the line, and the units around the two marks decide. Only surely failing openings are
// passed over; the matcher still decides every other one, so the result is the expression's own.
bool markSurelyFails(QStringView text, qsizetype at, QChar mark)
{
    if (at > 0 && (text[at - 1] == mark || isSurelyWordUnit(text[at - 1])))
        return true;
    // At most 200 code points: 400 units.
    const QStringView after = text.sliced(at + 1, std::min<qsizetype>(text.size() - at - 1, 401));
    const qsizetype found = after.indexOf(mark);
    if (found < 0 || after.first(found).contains(u'\n'))
        return true;
    const qsizetype close = at + 1 + found;
    if (isAsciiSpace(text[close - 1]))
        return true;
    return close + 1 < text.size() && (text[close + 1] == mark || isSurelyWordUnit(text[close + 1]));
}

// Every match of a mark expression, in text order. A mark can only begin at its opening character,
// so the matcher is tried only there (seeing the text around it, for the tests before and after)
// rather than at every unit of a long body.
//
// A strong or emphasis mark opens only on a character other than a blank or its own mark: rules
// ("* * *") and lone marks are passed over without asking the matcher.
void collectMarks(QStringView text, Pattern pattern, QChar opening, EmailSpan::Kind kind,
                  std::vector<EmailDetectors::Marked>& into)
{
    const icu::UnicodeString input = aliasOf(text);
    icu::RegexMatcher* matcher = matcherFor(pattern, input);
    if (!matcher)
        return;
    const bool opensOnContent = pattern == Pattern::strong || pattern == Pattern::emphasis;
    const auto cannotOpen = [&](qsizetype at) {
        if (at + 1 >= text.size())
            return true;
        const QChar next = text[at + 1];
        return next == opening || next == u' ' || next == u'\t' || next == u'\n' || next == u'\r';
    };
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at)) {
        if (opensOnContent && (cannotOpen(at) || markSurelyFails(text, at, opening))) {
            ++at;
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        matcher->region(at, text.size(), status);
        matcher->useTransparentBounds(true);
        if (U_FAILURE(status) || !matcher->lookingAt(status) || U_FAILURE(status)) {
            ++at;
            continue;
        }
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        const int32_t innerStart = matcher->start(1, status);
        const int32_t innerEnd = matcher->end(1, status);
        if (U_SUCCESS(status) && innerStart >= 0)
            into.push_back({kind, {start, end}, {innerStart, innerEnd}});
        at = std::max<qsizetype>(end, at + 1);
    }
    release(matcher);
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

std::optional<EmailDetectors::ListMarker> EmailDetectors::listMarker(QStringView text)
{
    if (!mayStartListMarker(text))
        return std::nullopt;
    const icu::UnicodeString input = aliasOf(text);
    icu::RegexMatcher* matcher = matcherFor(Pattern::listMarker, input);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::optional<ListMarker> result;
    if (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t markerStart = matcher->start(2, status);
        const int32_t markerEnd = matcher->end(2, status);
        const int32_t end = matcher->end(status);
        if (U_SUCCESS(status)) {
            ListMarker marker;
            marker.indent = matcher->end(1, status);
            marker.marker = text.sliced(markerStart, markerEnd - markerStart).toString();
            marker.length = end;
            marker.ordered = marker.marker.at(0).isDigit();
            const QChar first = marker.marker.at(0);
            // "- - -" is a rule, not an item.
            const bool repeats = (first == u'-' || first == u'*') && end < text.size() && text[end] == first;
            if (!repeats)
                result = marker;
        }
    }
    release(matcher);
    return result;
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

    const icu::UnicodeString input = aliasOf(line);
    icu::RegexMatcher* matcher = line.startsWith(QLatin1String("--")) ? matcherFor(Pattern::separator, input) : nullptr;
    if (matcher) {
        UErrorCode status = U_ZERO_ERROR;
        const bool separator = matcher->find(status) && U_SUCCESS(status);
        release(matcher);
        if (separator)
            return 1;
    }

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

std::vector<EmailDetectors::Marked> EmailDetectors::marks(QStringView text)
{
    std::vector<Marked> found;
    collectMarks(text, Pattern::strong, u'*', EmailSpan::Kind::strong, found);
    collectMarks(text, Pattern::emphasis, u'_', EmailSpan::Kind::emphasis, found);
    collectMarks(text, Pattern::image, u'[', EmailSpan::Kind::image, found);
    return found;
}

std::optional<int> EmailDetectors::wrapWidth(std::vector<qsizetype> lineLengths)
{
    std::erase_if(lineLengths, [](qsizetype length) { return length < 30; });
    if (lineLengths.size() < 3)
        return std::nullopt;
    std::sort(lineLengths.begin(), lineLengths.end());
    const std::size_t n = lineLengths.size();
    const std::size_t index = std::min(n - 1, std::size_t(double(n) * 0.9));
    const qsizetype width = lineLengths[index];
    if (width < 55 || width > 100)
        return std::nullopt;
    return int(width);
}

} // namespace keldra
