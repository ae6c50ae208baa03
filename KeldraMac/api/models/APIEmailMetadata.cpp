/*
 * Decodes e-mail metadata and builds the link that opens the message in the web client. The
 * server's own address is preferred, and the conversation id serves only when that address is
 * absent or refused.
 */
#include "APIEmailMetadata.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The mail provider's web client, first signed-in mailbox, all-mail view.
constexpr char conversationAddressPrefix[] = "https://mail.google.com/mail/u/0/#all/";

// The scheme is matched in lower case on the raw text, before parsing; strict mode then rejects
// malformed addresses instead of repairing them.
std::optional<QUrl> secureAddress(const std::optional<QString>& text)
{
    if (!text || !text->startsWith(QLatin1String("https:")))
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// Letters, digits, "-" and "_" only, so the id cannot leave the fragment it is put in.
bool isPlainIdentifier(const QString& text)
{
    // Walks whole code points, so a letter outside the basic plane is judged as one character, not
    // as two surrogates.
    for (char32_t c : text.toUcs4()) {
        if (!QChar::isLetterOrNumber(c) && c != U'-' && c != U'_')
            return false;
    }
    return true;
}

} // namespace

std::optional<QUrl> APIEmailMetadata::mailLink() const
{
    if (auto url = secureAddress(gmailUrl))
        return url;
    if (!threadId)
        return std::nullopt;
    const QString id = threadId->trimmed();
    // The empty test is needed because the identifier check passes an empty text, which would link
    // to the bare mailbox view.
    if (id.isEmpty() || !isPlainIdentifier(id))
        return std::nullopt;
    const QUrl url(QLatin1String(conversationAddressPrefix) + id);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void from_json(const json::Json& j, APIEmailMetadata& metadata)
{
    metadata.from = json::optional<QString>(j, "from");
    metadata.to = json::optional<QString>(j, "to");
    metadata.subject = json::optional<QString>(j, "subject");
    metadata.date = json::optional<QString>(j, "date");
    metadata.threadId = json::optional<QString>(j, "threadId");
    metadata.internalDate = json::optional<QString>(j, "internalDate");
    metadata.cc = json::optional<QString>(j, "cc");
    metadata.bcc = json::optional<QString>(j, "bcc");
    metadata.gmailUrl = json::optional<QString>(j, "gmailUrl");
}

} // namespace keldra
