#include "email/EmailDetectors.h"

#include <libpsl.h>

#include <dlfcn.h>

#include <array>

namespace keldra {

namespace {

// Where a token of text ends: white space and the characters that enclose addresses in prose.
bool endsToken(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"';
}

// What an ASCII unit means to the token scan, looked up rather than tested: most units of a body
// are ASCII and most tokens hold no address.
enum UnitClass : unsigned char { plainUnit = 0, endUnit = 1, markUnit = 2 };

const std::array<unsigned char, 128>& asciiClasses()
{
    static const std::array<unsigned char, 128> classes = [] {
        std::array<unsigned char, 128> table{};
        for (char16_t c = 0; c < 128; ++c)
            table[c] = endsToken(QChar(c)) ? endUnit : (c == u'.' || c == u'@' || c == u':') ? markUnit : plainUnit;
        return table;
    }();
    return classes;
}

unsigned char classOf(QChar c, const std::array<unsigned char, 128>& classes)
{
    if (c.unicode() < 128)
        return classes[c.unicode()];
    return endsToken(c) ? endUnit : plainUnit;
}

bool opensToken(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{' || c == u'\'' || c == u'*' || c == u'_';
}

bool isHostUnit(QChar c)
{
    return c == u'-' || c == u'.' || c.isLetterOrNumber() || c.isSurrogate();
}

bool isLocalPartUnit(QChar c)
{
    return (c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringView(u"._%+-").contains(c)));
}

bool trailingPunctuation(QChar c)
{
    return QStringView(u".,;:!?)]'\"").contains(c);
}

bool startsWithInsensitive(QStringView text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// libpsl, opened with the first host looked up rather than linked: with libidn2 and libunistring
// it is three libraries that every start would relocate, where only email bodies ask it. Without
// the library (or its built-in list) no context: addresses without a scheme then are no links.
struct PublicSuffixList {
    const psl_ctx_t* context = nullptr;
    decltype(&psl_is_public_suffix2) isPublicSuffix = nullptr;
    decltype(&psl_registrable_domain) registrableDomain = nullptr;
};

PublicSuffixList openPublicSuffixList()
{
    void* library = ::dlopen(KELDRA_LIBPSL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {};
    const auto builtin = reinterpret_cast<decltype(&psl_builtin)>(::dlsym(library, "psl_builtin"));
    PublicSuffixList list{
        nullptr, reinterpret_cast<decltype(&psl_is_public_suffix2)>(::dlsym(library, "psl_is_public_suffix2")),
        reinterpret_cast<decltype(&psl_registrable_domain)>(::dlsym(library, "psl_registrable_domain"))};
    if (builtin && list.isPublicSuffix && list.registrableDomain)
        list.context = builtin();
    return list;
}

const PublicSuffixList& publicSuffixes()
{
    static const PublicSuffixList list = openPublicSuffixList();
    return list;
}

// A host under a known public suffix that is not a suffix itself: "example.co.uk", not "co.uk",
// nor "notes.txt" whose last label is no top-level domain.
bool isRegistrableHost(QStringView host)
{
    if (host.isEmpty() || host.startsWith(u'.') || host.endsWith(u'.') || host.contains(u".."))
        return false;
    const qsizetype lastDot = host.lastIndexOf(u'.');
    if (lastDot < 0)
        return false;
    const QStringView top = host.sliced(lastDot + 1);
    if (top.size() < 2)
        return false;
    for (QChar c : top)
        if (!c.isLetter() && !c.isSurrogate())
            return false;
    const PublicSuffixList& psl = publicSuffixes();
    if (!psl.context)
        return false;
    // A body names the same few hosts again and again (its sender's sites and mail addresses): the
    // last answers are kept rather than asking the suffix list each time.
    struct Answer {
        QString host;
        bool registrable = false;
    };
    thread_local std::array<Answer, 8> recent;
    thread_local std::size_t nextAnswer = 0;
    for (const Answer& answer : recent)
        if (answer.host == host)
            return answer.registrable;
    // Lowering keeps every dot where it is: the top label is the tail of the lowered host.
    const QByteArray lowerHost = host.toString().toLower().toUtf8();
    const char* lowerTop = lowerHost.constData() + lowerHost.lastIndexOf('.') + 1;
    const bool registrable = psl.isPublicSuffix(psl.context, lowerTop, PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE)
        && psl.registrableDomain(psl.context, lowerHost.constData()) != nullptr;
    recent[nextAnswer++ % recent.size()] = {host.toString(), registrable};
    return registrable;
}

qsizetype hostEnd(QStringView text, qsizetype from, qsizetype end)
{
    qsizetype i = from;
    while (i < end && isHostUnit(text[i]))
        ++i;
    // A sentence's full stop or a hyphen at the end belongs to the prose.
    while (i > from && (text[i - 1] == u'.' || text[i - 1] == u'-'))
        --i;
    return i;
}

struct Found {
    qsizetype start = 0;
    qsizetype end = 0;
    // The address when the text itself is none: a mail address or a host without a scheme.
    enum class Form { written, mail, bare } form = Form::written;
};

// A web or mail address starting at `from` within the token [from, end).
std::optional<Found> addressAt(QStringView text, qsizetype from, qsizetype end)
{
    const QStringView token = text.sliced(from, end - from);
    // A token that begins with ASCII other than a scheme's first letter begins with none.
    const char16_t first = token.front().unicode() | 0x20;
    if (token.front().unicode() >= 0x80 || first == u'h' || first == u'f' || first == u'm') {
        for (QLatin1String scheme :
             {QLatin1String("https://"), QLatin1String("http://"), QLatin1String("ftp://"), QLatin1String("mailto:")}) {
            if (startsWithInsensitive(token, scheme)) {
                if (token.size() > scheme.size())
                    return Found{from, end, Found::Form::written};
                return std::nullopt;
            }
        }
    }

    if (const qsizetype at = token.indexOf(u'@'); at >= 0) {
        // The address's local part runs back from the "@" to what cannot belong to it ("To:ann@...").
        qsizetype local = from + at;
        while (local > from && isLocalPartUnit(text[local - 1]))
            --local;
        if (local == from + at)
            return std::nullopt;
        const qsizetype domainStart = from + at + 1;
        const qsizetype domainEnd = hostEnd(text, domainStart, end);
        if (isRegistrableHost(text.sliced(domainStart, domainEnd - domainStart)))
            return Found{local, domainEnd, Found::Form::mail};
        return std::nullopt;
    }

    const qsizetype host = hostEnd(text, from, end);
    if (!isRegistrableHost(text.sliced(from, host - from)))
        return std::nullopt;
    qsizetype stop = host;
    if (stop < end && text[stop] == u':') {
        qsizetype digits = stop + 1;
        while (digits < end && text[digits].isDigit() && digits - stop <= 5)
            ++digits;
        if (digits > stop + 1)
            stop = digits;
    }
    if (stop < end && QStringView(u"/?#").contains(text[stop]))
        stop = end;
    return Found{from, stop, Found::Form::bare};
}

} // namespace

std::vector<EmailSpan> EmailDetectors::links(QStringView text)
{
    std::vector<EmailSpan> spans;
    const qsizetype count = text.size();
    qsizetype i = 0;
    const std::array<unsigned char, 128>& classes = asciiClasses();
    // Only a token holding a mark can hold an address: the marks are searched for (a fast search
    // each), and the token around the next one taken, so most of the body is never walked unit by
    // unit. The next place of each mark is kept until passed; -1 once there is none.
    static constexpr std::array<char16_t, 3> marks{u'.', u'@', u':'};
    std::array<qsizetype, 3> nextOf{-2, -2, -2};
    const auto nextMark = [&](qsizetype from) {
        qsizetype nearest = -1;
        for (std::size_t k = 0; k < marks.size(); ++k) {
            if (nextOf[k] != -1 && nextOf[k] < from)
                nextOf[k] = text.indexOf(QChar(marks[k]), from);
            if (nextOf[k] >= 0 && (nearest < 0 || nextOf[k] < nearest))
                nearest = nextOf[k];
        }
        return nearest;
    };
    while (i < count) {
        const qsizetype mark = nextMark(i);
        if (mark < 0)
            break;
        // Units before `i` end a token or lie in one already looked at.
        qsizetype tokenStart = mark;
        while (tokenStart > i && classOf(text[tokenStart - 1], classes) != endUnit)
            --tokenStart;
        qsizetype tokenEnd = mark + 1;
        while (tokenEnd < count && classOf(text[tokenEnd], classes) != endUnit)
            ++tokenEnd;
        qsizetype start = tokenStart;
        while (start < tokenEnd && opensToken(text[start]))
            ++start;
        i = tokenEnd;
        if (start >= tokenEnd)
            continue;
        const std::optional<Found> found = addressAt(text, start, tokenEnd);
        if (!found || found->end <= found->start)
            continue;

        qsizetype end = found->end;
        while (end - found->start >= 2) {
            const QChar last = text[end - 1];
            if (last.isSurrogate() || !trailingPunctuation(last))
                break;
            if (last == u')' && text.sliced(found->start, end - 1 - found->start).contains(u'('))
                break;
            --end;
        }
        const QString matched = text.sliced(found->start, end - found->start).toString();
        EmailSpan span;
        span.kind = EmailSpan::Kind::link;
        span.origin = EmailSpan::Origin::detected;
        span.start = found->start;
        span.end = end;
        switch (found->form) {
        case Found::Form::mail:
            span.url = QStringLiteral("mailto:") + matched;
            break;
        case Found::Form::bare:
            span.url = QStringLiteral("http://") + matched;
            break;
        case Found::Form::written:
            // It begins with its scheme: the address is the text itself.
            span.url = matched;
            break;
        }
        spans.push_back(std::move(span));
    }
    return spans;
}

} // namespace keldra
