/*
 * Builds a Gmail compose link from a document's text and recipient fields. The body is first
 * reduced to plain text, through the HTML steps when it holds a known tag and then through the
 * Markdown steps in either case. The link is then assembled from percent-encoded query items on
 * the configured base address, and built a second time without the body if it came out too long.
 * The only state kept between calls is the expressions, held in function-local statics.
 */
#include "email/GmailCompose.h"

#include "core/AddressList.h"
#include "core/Defaults.h"
#include "email/IcuExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace keldra {

namespace {

// One ICU expression, compiled the first time it is used, and what compose does with it.
class ComposeExpression {
public:
    ComposeExpression(const char16_t* pattern, uint32_t flags) : expression_(pattern, flags) {}

    bool contains(const QString& text) const
    {
        // The matcher refers to this string instead of copying it, so the string is declared first
        // and outlives the matcher.
        const icu::UnicodeString input(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern() ? pattern()->matcher(input, status) : nullptr);
        // A null pattern or an ICU error counts as no match.
        return matcher && U_SUCCESS(status) && matcher->find(0, status) && U_SUCCESS(status);
    }

    // Every match replaced; "$1" and "$2" in the replacement stand for the groups.
    QString replaceAll(const QString& text, const char16_t* replacement) const
    {
        const icu::UnicodeString input(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern() ? pattern()->matcher(input, status) : nullptr);
        if (!matcher || U_FAILURE(status))
            return text;
        const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(replacement), status);
        if (U_FAILURE(status))
            return text;
        return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
    }

private:
    const icu::RegexPattern* pattern() const { return expression_.pattern(); }

    IcuExpression expression_;
};

// The characters that "." does not match in an ICU expression by default; composeReplaceAnchors
// needs the same set to stop where "(.*?)" would.
bool composeLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool composeMatchesAt(const QString& text, qsizetype at, QLatin1String word)
{
    if (at < 0 || at + word.size() > text.size())
        return false;
    return QStringView(text).sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// For each position, the first position at or after it where `found` holds; size() when none.
template <class Test>
std::vector<qsizetype> composeNextWhere(const QString& text, Test found)
{
    // The extra last slot makes a lookup at size() valid, which happens when a tag ends the text.
    // Filled from the back, each position is tested once: for '>' in "a>b>" the table is 1, 1, 3,
    // 3, 4.
    std::vector<qsizetype> next(size_t(text.size()) + 1, text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        next[size_t(i)] = found(i) ? i : next[size_t(i) + 1];
    return next;
}

// "(?i)<a\s[^>]*href="([^"]*)"[^>]*>(.*?)</a>" replaced by "$2 ($1)", with the expression's own
// choices (the last href before the tag's first ">", the first "</a>" on the same line), found in
// one pass: the expression itself scans to the end of the line for every anchor left unclosed.
QString composeReplaceAnchors(const QString& text)
{
    const qsizetype n = text.size();
    const std::vector<qsizetype> nextClose
        = composeNextWhere(text, [&](qsizetype i) { return composeMatchesAt(text, i, QLatin1String("</a>")); });
    const std::vector<qsizetype> nextBreak
        = composeNextWhere(text, [&](qsizetype i) { return composeLineTerminator(text[i]); });
    const std::vector<qsizetype> nextAngle = composeNextWhere(text, [&](qsizetype i) { return text[i] == u'>'; });
    const std::vector<qsizetype> nextQuote = composeNextWhere(text, [&](qsizetype i) { return text[i] == u'"'; });

    // Tries an anchor starting at i. On success it appends the replacement and returns the
    // position after "</a>"; otherwise it returns -1 with the output untouched.
    const auto anchorAt = [&](qsizetype i, QString& out) -> qsizetype {
        if (!(text[i] == u'<' && i + 2 < n && (text[i + 1] == u'a' || text[i + 1] == u'A') && text[i + 2].isSpace()))
            return -1;
        // The caller has checked that a ">" follows i, and the three characters tested above are
        // not one, so this is a real position.
        const qsizetype tagLimit = nextAngle[size_t(i + 3)];
        // The six characters of href=" must fit before the first ">", and going backwards finds
        // the last one first. An href that leads to no complete anchor gives way to the one before
        // it.
        for (qsizetype h = tagLimit - 6; h >= i + 3; --h) {
            if (!composeMatchesAt(text, h, QLatin1String("href=\"")))
                continue;
            const qsizetype quote = nextQuote[size_t(h + 6)];
            if (quote >= n)
                continue;
            // Searched from after the closing quote, not taken from tagLimit, because the address
            // may itself hold ">". In <a href="u?a>b">t</a> tagLimit is 12, the quote is at 14 and
            // the tag ends at 15, giving "t (u?a>b)".
            const qsizetype tagEnd = nextAngle[size_t(quote + 1)];
            if (tagEnd >= n)
                continue;
            const qsizetype content = tagEnd + 1;
            const qsizetype close = nextClose[size_t(content)];
            // A line break between the tag and "</a>" rules this href out.
            if (close >= n || nextBreak[size_t(content)] < close)
                continue;
            out += QStringView(text).sliced(content, close - content);
            out += QLatin1String(" (");
            out += QStringView(text).sliced(h + 6, quote - h - 6);
            out += u')';
            return close + 4;
        }
        return -1;
    };

    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        // No ">" left: no anchor can close its tag.
        if (nextAngle[size_t(i)] >= n) {
            out += QStringView(text).sliced(i);
            break;
        }
        // After a match the scan resumes behind "</a>", so anchors inside a replaced one are not
        // looked at again; without a match one character is copied.
        const qsizetype end = anchorAt(i, out);
        if (end < 0)
            out += text[i++];
        else
            i = end;
    }
    return out;
}

QString composeFromHTML(QString text)
{
    static const ComposeExpression lineBreak(u"(?i)<br\\s*/?>", 0);
    static const ComposeExpression blockEnd(u"(?i)</(p|div)>", 0);
    static const ComposeExpression itemStart(u"(?i)<li[^>]*>", 0);
    static const ComposeExpression itemEnd(u"(?i)</li>", 0);
    static const ComposeExpression anyTag(u"<[^>]+>", 0);
    // The tags that carry layout or an address are turned into text before anyTag deletes whatever
    // is left: <li><a href="u">x</a></li> becomes "- x (u)" and a line break. Run earlier, anyTag
    // would lose the bullets, breaks and addresses.
    text = lineBreak.replaceAll(text, u"\n");
    text = blockEnd.replaceAll(text, u"\n\n");
    text = itemStart.replaceAll(text, u"- ");
    text = itemEnd.replaceAll(text, u"\n");
    text = composeReplaceAnchors(text);
    text = anyTag.replaceAll(text, u"");
    // "&amp;" last, so a doubly escaped entity is decoded once.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" stays in the text as
    // "<b>" and is not removed as a tag.
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString composeFromMarkdown(QString text)
{
    static const ComposeExpression link(u"\\[([^\\]]+)\\]\\(([^)]+)\\)", 0);
    // The \1 demands the same marker at both ends: "**a**" becomes "a", while "**a__" stays as it
    // is.
    static const ComposeExpression bold(u"(\\*\\*|__)(.+?)\\1", 0);
    static const ComposeExpression heading(u"(?m)^#{1,6}\\s+", 0);
    static const ComposeExpression code(u"`([^`]+)`", 0);
    static const ComposeExpression blankRun(u"\\n{3,}", 0);
    text = link.replaceAll(text, u"$1 ($2)");
    text = bold.replaceAll(text, u"$2");
    text = heading.replaceAll(text, u"");
    text = code.replaceAll(text, u"$1");
    // Also tidies what the HTML steps leave: "</p></div>" yields four line breaks, cut here to
    // two, which is one blank line.
    return blankRun.replaceAll(text, u"\n\n");
}

QString composeQueryItem(const char* name, const QString& value)
{
    // Encodes "&", "=", "+" and "#" as well, so a value cannot end its item early: "a&b" is sent
    // as "a%26b".
    return QString::fromLatin1(name) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

namespace GmailCompose {

QString plainText(const QString& text)
{
    // The \b keeps longer names from counting, so "<pre>" is not taken for "<p". Text with none of
    // these tags skips the HTML steps and keeps its angle brackets and entities.
    static const ComposeExpression htmlTag(u"<(p|br|ul|ol|li|div|strong|em|a)\\b", UREGEX_CASE_INSENSITIVE);
    QString plain = htmlTag.contains(text) ? composeFromHTML(text) : text;
    return composeFromMarkdown(std::move(plain)).trimmed();
}

std::optional<QString> recipients(const std::optional<QString>& field)
{
    if (!field)
        return std::nullopt;
    QStringList kept;
    for (const QString& piece : splitAddressList(*field)) {
        if (const QString trimmed = piece.trimmed(); !trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(u',');
}

QString webBase()
{
    // A default that is set is used as it stands; if it is no web address, webLink returns none
    // and does not fall back to the built-in one.
    return Defaults::shared().string(QStringLiteral("keldra_gmail_web_url")).value_or(QString::fromLatin1(defaultWebBase));
}

std::optional<QUrl> webLink(const std::optional<QString>& to, const std::optional<QString>& cc,
                            const std::optional<QString>& bcc, const std::optional<QString>& subject,
                            const std::optional<QString>& body, const std::optional<QString>& account)
{
    QString base = webBase();
    // The path added below starts with its own slash, so every trailing one is dropped here.
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl baseURL(base, QUrl::StrictMode);
    const QString scheme = baseURL.scheme().toLower();
    if (!baseURL.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || baseURL.host().isEmpty())
        return std::nullopt;

    QStringList items{QStringLiteral("view=cm"), QStringLiteral("fs=1")};
    const std::pair<const char*, const std::optional<QString>*> addressFields[] = {{"to", &to}, {"cc", &cc}, {"bcc", &bcc}};
    for (const auto& [name, field] : addressFields) {
        if (const std::optional<QString> normalised = recipients(*field))
            items.append(composeQueryItem(name, *normalised));
    }
    // A subject of blanks only is left out, while a body is left out only when empty and is
    // otherwise sent untrimmed.
    if (subject && !subject->trimmed().isEmpty())
        items.append(composeQueryItem("su", subject->trimmed()));
    if (body && !body->isEmpty())
        items.append(composeQueryItem("body", *body));
    // An account without "@" is not named in the link.
    if (account && account->contains(u'@'))
        items.append(composeQueryItem("authuser", *account));

    const QUrl link(base + QStringLiteral("/mail/?") + items.join(u'&'), QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

std::optional<Composed> compose(const std::optional<QString>& to, const std::optional<QString>& cc,
                                const std::optional<QString>& bcc, const std::optional<QString>& subject,
                                const std::optional<QString>& from, const QString& body)
{
    const QString plain = plainText(body);
    const std::optional<QUrl> link = webLink(to, cc, bcc, subject, plain, from);
    if (!link)
        return std::nullopt;
    // Measured after encoding, where a line break takes three characters and an "é" six. A link of
    // exactly 6000 keeps its body; at 6001 it is rebuilt without one, and the plain text is
    // returned in both cases.
    if (link->toString(QUrl::FullyEncoded).size() <= maxLinkLength)
        return Composed{*link, plain, false};
    const std::optional<QUrl> shorter = webLink(to, cc, bcc, subject, std::nullopt, from);
    if (!shorter)
        return std::nullopt;
    return Composed{*shorter, plain, true};
}

} // namespace GmailCompose

} // namespace keldra
