/*
 * Works out what a link in an email really points to, whether its shown text disagrees with that,
 * and which short chip text stands for it. The constructor resolves the destination, takes its
 * scheme and host once, judges them against the text and picks the chip from the verdict. The
 * static helpers repeat single steps for callers that hold only a URL or a text. Hosts and schemes
 * are compared in lower case throughout.
 */
#include "email/EmailLink.h"

#include "email/EmailRange.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <algorithm>

namespace keldra {

namespace {

// A link's scheme, host or text in lower case. Most are ASCII already in lower case, which is kept
// without a look at each unit's case mapping.
QString lowerLinkPart(const QString& text)
{
    bool plain = true;
    for (QChar c : text)
        plain &= c.unicode() < 0x80 && !(c >= u'A' && c <= u'Z');
    return plain ? text : text.toLower();
}

QString lowerTrimmed(const QString& text)
{
    return lowerLinkPart(text.trimmed());
}

QString withoutLeadingWww(const QString& host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

QString absoluteString(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString schemeOf(const QUrl& url)
{
    return lowerLinkPart(url.scheme());
}

// The fully encoded form turns an internationalised host into its "xn--" spelling, which is what
// the lookalike test in judge searches for.
QString hostOf(const QUrl& url)
{
    return url.host(QUrl::FullyEncoded);
}

// Of a scheme in lower case.
bool isAddressSchemeName(const QString& scheme)
{
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

// The result is 0 to 15, or -1 for anything that is not an ASCII hex digit.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Percent-decoding that fails on a broken escape or on bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    // Start of the text not yet copied. Stretches between escapes are converted as a whole, which
    // keeps surrogate pairs together.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        bytes.append(QStringView(text).mid(plainFrom, i - plainFrom).toUtf8());
        // Both digits must still fit: "%4" at the end fails, "%41" passes and gives "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
        plainFrom = i + 1;
    }
    bytes.append(QStringView(text).mid(plainFrom).toUtf8());
    // Stateless decoding treats a sequence cut off at the end, such as a lone "%C3", as an error
    // instead of waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// Joins surrogate pairs before testing, so a letter outside the basic plane is judged as one
// character. An empty text passes, so callers must rule that out themselves.
template <class Test>
bool everyCodePoint(QStringView text, Test test)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!test(c))
            return false;
    }
    return true;
}

bool allLettersDigitsOrHyphen(QStringView label)
{
    return everyCodePoint(label, [](char32_t c) { return c == U'-' || QChar::isLetterOrNumber(c); });
}

bool allLetters(QStringView label)
{
    return everyCodePoint(label, [](char32_t c) { return QChar::isLetter(c); });
}

bool hasNonAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

} // namespace

EmailLink::EmailLink(const QString& shownText, const QString& rawDestination)
    : destination(rawDestination.trimmed())
    , text(shownText)
{
    // The order matters: the parts come from the resolved URL, and the verdict needs both.
    url = resolveURL(destination);
    const Parts parts = url ? partsOf(*url) : Parts();
    warning = judge(text, url, parts);
    // A missing URL always gets a warning from judge, so the URL can be dereferenced in this
    // branch. Text that merely spells out the address is shortened; other wording is kept as the
    // chip.
    if (!warning) {
        chip = textShowsAddress(text, *url, parts) ? shortLabel(*url, parts) : text;
    } else if (url) {
        // With a warning the chip shows where the link leads rather than the text that was judged.
        if (!parts.host.isEmpty())
            chip = withoutLeadingWww(parts.host);
        else
            chip = isAddressSchemeName(parts.scheme) ? addressPart(*url) : destination;
    } else {
        chip = destination;
    }
}

EmailLink::Parts EmailLink::partsOf(const QUrl& url)
{
    return {schemeOf(url), lowerLinkPart(hostOf(url))};
}

const std::set<QString>& EmailLink::allowedSchemes()
{
    static const std::set<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                           QStringLiteral("tel")};
    return schemes;
}

std::optional<QUrl> EmailLink::resolveURL(const QString& destination)
{
    if (destination.isEmpty())
        return std::nullopt;
    // White space and control characters never belong to an address; the tolerant parser would
    // quietly escape them.
    for (QChar c : destination)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    const bool bareWww = destination.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    const QUrl parsed(bareWww ? QStringLiteral("https://") + destination : destination);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return std::nullopt;
    return parsed;
}

std::optional<EmailLink::Warning> EmailLink::judge(const QString& text, const std::optional<QUrl>& url)
{
    return judge(text, url, url ? partsOf(*url) : Parts());
}

std::optional<EmailLink::Warning> EmailLink::judge(const QString& text, const std::optional<QUrl>& url,
                                                   const Parts& parts)
{
    const QString& scheme = parts.scheme;
    // The checks run from general to specific and the first that applies decides; later ones rely
    // on a known scheme and, for web links, a host.
    if (!url || scheme.isEmpty())
        return Warning::unparseable();
    if (!allowedSchemes().contains(scheme))
        return Warning::scheme(scheme);
    if (scheme == QLatin1String("mailto")) {
        const QString t = lowerTrimmed(text);
        if (t.contains(u'@') && looksLikeAddress(t) && t != addressPart(*url).toLower())
            return Warning::mismatch(t);
        return std::nullopt;
    }
    // Mail and phone links must return before the host test, since they carry no host and would be
    // called unparseable.
    if (scheme == QLatin1String("tel"))
        return std::nullopt;

    const QString& host = parts.host;
    if (host.isEmpty())
        return Warning::unparseable();
    if (isIPAddress(host))
        return Warning::ipAddress();
    // A label written in its ASCII-compatible form ("xn--") stands for an internationalised one.
    if (host.startsWith(QLatin1String("xn--")) || host.contains(QLatin1String(".xn--")))
        return Warning::lookalike();
    if (hasNonAscii(host))
        return Warning::lookalike();

    // Text that shows no host, such as "Read more", makes no claim to compare.
    const std::optional<QString> shown = hostShown(text);
    if (!shown)
        return std::nullopt;
    const QString h = withoutLeadingWww(host);
    // Either host may be a subdomain of the other: "example.com" agrees with "mail.example.com".
    // The dot in the suffix keeps "notexample.com" from matching "example.com".
    if (*shown == h || shown->endsWith(u'.' + h) || h.endsWith(u'.' + *shown))
        return std::nullopt;
    return Warning::mismatch(*shown);
}

std::optional<QString> EmailLink::hostShown(const QString& text)
{
    // The lowered text is looked at in place, and only the host it shows copied out: most links'
    // text is checked this way.
    const QString lowered = lowerTrimmed(text);
    QStringView t(lowered);
    if (t.isEmpty() || t.contains(u' '))
        return std::nullopt;
    if (t.startsWith(QLatin1String("https://")))
        t = t.sliced(8);
    if (t.startsWith(QLatin1String("http://")))
        t = t.sliced(7);
    // Path, query, fragment and port are cut at whichever comes first, so "example.com:8080/x"
    // leaves "example.com".
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'/' || c == u'?' || c == u'#' || c == u':') {
            t.truncate(i);
            break;
        }
    }
    const QStringView host = t;
    if (!host.contains(u'.'))
        return std::nullopt;
    // Walks the labels between dots. An empty one, as in "a..com" or after a final dot, rejects
    // the text.
    for (qsizetype from = 0;;) {
        const qsizetype dot = host.indexOf(u'.', from);
        const QStringView label = host.sliced(from, (dot < 0 ? host.size() : dot) - from);
        if (label.isEmpty() || !allLettersDigitsOrHyphen(label))
            return std::nullopt;
        if (dot < 0) {
            // The last label must be at least two characters, all letters, which keeps numbers
            // such as "3.14" from being taken for hosts.
            if (!allLetters(label) || characterCountOf(label) < 2)
                return std::nullopt;
            break;
        }
        from = dot + 1;
    }
    return (host.startsWith(QLatin1String("www.")) ? host.sliced(4) : host).toString();
}

bool EmailLink::looksLikeAddress(const QString& text)
{
    // Empty sides are dropped, so "@example.org" has one side and fails.
    const QStringList sides = text.split(u'@', Qt::SkipEmptyParts);
    return sides.size() == 2 && sides[1].contains(u'.') && !text.contains(u' ');
}

bool EmailLink::isIPAddress(const QString& host)
{
    // A colon or an opening bracket marks an IPv6 address, as the host is passed without its port.
    if (host.contains(u':') || host.startsWith(u'['))
        return true;
    // Four dot-separated groups of one to three digits.
    int groups = 1;
    int digits = 0;
    for (QChar c : host) {
        if (c == u'.') {
            if (digits == 0 || ++groups > 4)
                return false;
            digits = 0;
        } else if (!c.isDigit() || ++digits > 3) {
            return false;
        }
    }
    // The last group has no dot after it to check it, so "1.2.3." is turned down here.
    return groups == 4 && digits > 0;
}

QString EmailLink::addressPart(const QUrl& url)
{
    const QString absolute = absoluteString(url);
    const qsizetype colon = absolute.indexOf(u':');
    QString part = colon < 0 ? QString() : absolute.mid(colon + 1);
    if (const qsizetype query = part.indexOf(u'?'); query >= 0)
        part.truncate(query);
    return percentDecoded(part).value_or(part);
}

std::optional<QString> EmailLink::hostLabel(const QUrl& url)
{
    const QString host = lowerLinkPart(hostOf(url));
    if (host.isEmpty())
        return std::nullopt;
    return withoutLeadingWww(host);
}

bool EmailLink::isAddressScheme(const QUrl& url)
{
    return isAddressSchemeName(schemeOf(url));
}

bool EmailLink::textShowsAddress(const QString& text, const QUrl& url)
{
    return textShowsAddress(text, url, partsOf(url));
}

bool EmailLink::textShowsAddress(const QString& text, const QUrl& url, const Parts& parts)
{
    const auto trimmable = [](QChar c) { return c.isSpace() || c == u'<' || c == u'>'; };
    const EmailRange kept = trimmedRange(text, {0, text.size()}, trimmable);
    const QStringView t = QStringView(text).sliced(kept.lower, kept.length());
    // The prefix tests are cheap and settle most links before the address is written out.
    const bool writtenOut = isAddressSchemeName(parts.scheme)
        ? t.startsWith(parts.scheme, Qt::CaseInsensitive)
        : t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    if (writtenOut)
        return true;
    const QString absolute = absoluteString(url);
    // The text may show the address encoded or decoded. A failed decoding gives no value, which
    // equals no text.
    return t == absolute || t == percentDecoded(absolute);
}

QString EmailLink::shortLabel(const QUrl& url)
{
    return shortLabel(url, partsOf(url));
}

QString EmailLink::shortLabel(const QUrl& url, const Parts& parts)
{
    if (isAddressSchemeName(parts.scheme))
        return addressPart(url);
    if (parts.host.isEmpty())
        return absoluteString(url);
    const QString host = withoutLeadingWww(parts.host);
    // Any query reduces the label to the host, as the path alone would not tell the whole target.
    if (url.hasQuery())
        return host;
    QString path = url.path(QUrl::FullyEncoded);
    const int length = characterCountOf(path);
    if (length < 2 || length > 20)
        return host;
    if (path.endsWith(u'/'))
        path.chop(1);
    return host + path;
}

QString EmailLink::displayTarget() const
{
    // Address schemes come first because they have no host; without this they would fall through
    // to the raw destination.
    if (url && isAddressScheme(*url))
        return addressPart(*url);
    if (url)
        if (const std::optional<QString> host = hostLabel(*url))
            return *host;
    return destination;
}

std::size_t qHash(const EmailLink& link, std::size_t seed)
{
    QtPrivate::QHashCombine combine;
    // Each result seeds the next step, so the order of the fields is part of the hash.
    seed = combine(seed, link.destination);
    seed = combine(seed, link.url ? absoluteString(*link.url) : QString());
    seed = combine(seed, link.text);
    seed = combine(seed, link.chip);
    seed = combine(seed, link.warning ? int(link.warning->kind) : -1);
    return combine(seed, link.warning ? link.warning->detail : QString());
}

} // namespace keldra
