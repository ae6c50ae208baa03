/*
 * Decides what may follow when a link of an email body is chosen, and words the dialog shown for
 * it. address() and position() are a pair: the view holds only a link's index, and position()
 * checks it against the number of links before a caller can use it. isOpenable() is the rule on
 * the scheme, and opensAtOnce() adds that the link carries no warning. addressToOpen() and
 * webAddress() then narrow the URL itself.
 */
#include "email/EmailLinkSafety.h"

#include <QUrlQuery>

#include <limits>

namespace keldra::EmailLinkSafety {

namespace {

const QString linkPrefix = QStringLiteral("keldra-email-link://");

bool isMailField(const QString& name)
{
    static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                  QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("in-reply-to")};
    return kept.contains(name.toLower());
}

} // namespace

QString address(qsizetype position)
{
    return linkPrefix + QString::number(position);
}

std::optional<qsizetype> position(const QString& address, qsizetype count)
{
    if (!address.startsWith(linkPrefix))
        return std::nullopt;
    // With 18 links, "17" at the end yields 17, while "18" and "-1" yield nothing.
    const QString host = address.mid(linkPrefix.size());
    bool ok = false;
    const qlonglong value = host.toLongLong(&ok, 10);
    // toLongLong takes one sign and refuses anything past a 64-bit integer; it also skips blanks,
    // which an address of ours never holds.
    if (!ok || host.isEmpty() || host.trimmed() != host || value < 0 || value >= count)
        return std::nullopt;
    return qsizetype(value);
}

bool isOpenable(const EmailLink& link)
{
    return link.url && EmailLink::allowedSchemes().contains(link.url->scheme().toLower());
}

bool opensAtOnce(const EmailLink& link)
{
    return link.opensDirectly() && isOpenable(link);
}

QString dialogTitle(const EmailLink& link)
{
    return isOpenable(link) ? QStringLiteral("Open this link?") : QStringLiteral("Keldra won't open this link");
}

QString warningText(const EmailLink& link)
{
    const QString target = link.displayTarget();
    if (!link.warning)
        return target;
    switch (link.warning->kind) {
    case EmailLink::Warning::Kind::mismatch:
        // Both values go in with one arg() call, so a "%2" inside the shown text is not taken for
        // a placeholder.
        return QStringLiteral("The email shows %1, but the link goes to %2.").arg(link.warning->detail, target);
    case EmailLink::Warning::Kind::scheme:
        return QStringLiteral("It is a %1: link, which Keldra never opens.").arg(link.warning->detail);
    case EmailLink::Warning::Kind::ipAddress:
        return QStringLiteral("This link goes to an IP address (%1) instead of a named site.").arg(target);
    case EmailLink::Warning::Kind::lookalike:
        return QStringLiteral("The address %1 may be made to look like another site.").arg(target);
    case EmailLink::Warning::Kind::unparseable:
        break;
    }
    return QStringLiteral("Its address can't be read.");
}

QUrl addressToOpen(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    const QUrlQuery query(url);
    QUrlQuery kept;
    // Names and values stay encoded while copied, so an encoded "&" in a value cannot split it
    // into two fields. Only the name is decoded, for the test.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (isMailField(QUrl::fromPercentEncoding(name.toUtf8())))
            kept.addQueryItem(name, value);
    }
    QUrl filtered = url;
    // A null string removes the query together with its "?". From "?attach=x&subject=Hi" only
    // "?subject=Hi" is left.
    filtered.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return filtered;
}

std::optional<QUrl> webAddress(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace keldra::EmailLinkSafety
