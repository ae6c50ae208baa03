#include "core/LogRedactor.h"

#include <QRegularExpression>

namespace keldra::log_redactor {

namespace {

const QString mask = QStringLiteral("<redacted>");

// The query of an address runs from "?" to the first white space or closing quote.
const QRegularExpression& queryString()
{
    static const QRegularExpression pattern(QStringLiteral(R"re((\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s?"'<>]*|/[^\s?"'<>]*)\?[^\s"'<>]+)re"));
    return pattern;
}

// A credential after its scheme. "Token" also begins our own sentences ("token set"), so after it
// only a credential-shaped value counts, unless it is an authorization header's.
const QRegularExpression& bearer()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\b(Bearer|Basic|(?:Proxy-)?Authorization"?\s*[:=]\s*"?Token)\s+[A-Za-z0-9._~+/=-]+)re"
                       R"re(|\b(Token)\s+(?=[A-Za-z]*[0-9._~+/=-])[A-Za-z0-9._~+/=-]+)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// "token=...", "api_key: ..." and the like, in text and in JSON.
const QRegularExpression& namedSecret()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((\b(?:access_|refresh_|id_|auth_|ingest_)?(?:token|secret|password|signature|api_?key)"?\s*[:=]\s*"?)[^\s"&,;}]+)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A JSON web token, or a whole run of 32 or more base64url characters with a digit in it. Record
// ids stay readable, alone or in the names we give our files ("recording-<UUID>"): a run of words
// and UUIDs has its digits in the UUIDs only.
const QRegularExpression& tokenShaped()
{
    static const QString uuid = QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    static const QString namePart = QStringLiteral("(?:[A-Za-z]+|%1)").arg(uuid);
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)re"
                       R"re(|(?<![A-Za-z0-9_-])(?!%1(?:[-_]%1)*(?![A-Za-z0-9_-])))re"
                       R"re((?=[A-Za-z0-9_-]*\d)[A-Za-z0-9_-]{32,}(?![A-Za-z0-9_-]))re")
            .arg(namePart));
    return pattern;
}

const QRegularExpression& emailAddress()
{
    static const QRegularExpression pattern(QStringLiteral(R"re([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})re"));
    return pattern;
}

// Decoding reports end in a preview of the record, which carries names and mail.
const QRegularExpression& recordPreview()
{
    static const QRegularExpression pattern(QStringLiteral(R"re((JSON preview: )[^\n]*)re"));
    return pattern;
}

} // namespace

void prepare()
{
    for (const QRegularExpression* pattern : {&queryString(), &bearer(), &namedSecret(), &tokenShaped()})
        pattern->optimize();
}

QString redact(const QString& text)
{
    QString result = text;
    result.replace(queryString(), QStringLiteral("\\1?") + mask);
    result.replace(bearer(), QStringLiteral("\\1\\2 ") + mask);
    result.replace(namedSecret(), QStringLiteral("\\1") + mask);
    result.replace(tokenShaped(), mask);
    return result;
}

QString redactForExport(const QString& text)
{
    QString result = redact(text);
    result.replace(emailAddress(), QStringLiteral("<email>"));
    result.replace(recordPreview(), QStringLiteral("\\1") + mask);
    return result;
}

} // namespace keldra::log_redactor
