#include "core/WrittenURL.h"

#include <algorithm>

namespace keldra {

namespace {

// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isWrittenScheme(QStringView text)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto other = [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'; };
    return !text.isEmpty() && letter(text.front()) && std::all_of(text.begin() + 1, text.end(), other);
}

// The host of an authority ("user@host:port"): after any user part, before any port; an IPv6
// literal keeps its brackets.
QStringView hostOfAuthority(QStringView authority)
{
    // Without an "@" the index is -1, so the slice starts at 0 and keeps everything.
    const QStringView hostAndPort = authority.sliced(authority.lastIndexOf(u'@') + 1);
    if (hostAndPort.startsWith(u'[')) {
        // The colons inside an IPv6 literal are no port separator, so the closing bracket ends the
        // host.
        const qsizetype close = hostAndPort.indexOf(u']');
        return close < 0 ? hostAndPort : hostAndPort.first(close + 1);
    }
    const qsizetype colon = hostAndPort.indexOf(u':');
    return colon < 0 ? hostAndPort : hostAndPort.first(colon);
}

QStringView writtenPartBefore(QStringView text, QChar end)
{
    const qsizetype at = text.indexOf(end);
    return at < 0 ? text : text.first(at);
}

} // namespace

WrittenURL::WrittenURL(const QString& text) : text_(text), url_(text, QUrl::StrictMode)
{
    // The generic split: [scheme ":"] ["//" authority] path ["?" query] ["#" fragment].
    QStringView rest = writtenPartBefore(writtenPartBefore(text_, u'#'), u'?');
    const qsizetype colon = rest.indexOf(u':');
    // A colon further on, as in "/a:b", fails the scheme test and stays in the path.
    if (colon > 0 && isWrittenScheme(rest.first(colon))) {
        scheme_ = rest.first(colon).toString();
        rest = rest.sliced(colon + 1);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype pathStart = rest.indexOf(u'/');
        const QStringView authority = pathStart < 0 ? rest : rest.first(pathStart);
        host_ = hostOfAuthority(authority).toString();
        // The slash stays with the path; a link that ends after its authority gets an empty path.
        rest = rest.sliced(authority.size());
    }
    path_ = rest.toString();
}

} // namespace keldra
