#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// Hands a written email to Gmail's web compose window: the document's text (HTML or Markdown) as
// plain text, the recipient fields normalised, and the body left out of the link when the link
// would grow too long, for the caller to put on the clipboard instead. Pure functions.
namespace GmailCompose {

// Longest compose link that still carries the body, in characters of its encoded text.
inline constexpr qsizetype maxLinkLength = 6000;
// The web client's address before "/mail/"; the user default "keldra_gmail_web_url" replaces it.
inline constexpr char defaultWebBase[] = "https://mail.google.com";

struct Composed {
    QUrl web;
    QString plainBody;
    bool bodyOmitted = false;

    bool operator==(const Composed&) const = default;
};

// None only when no link can be formed.
std::optional<Composed> compose(const std::optional<QString>& to, const std::optional<QString>& cc,
                                const std::optional<QString>& bcc, const std::optional<QString>& subject,
                                const std::optional<QString>& from, const QString& body);

QString plainText(const QString& text);

// The addresses cut at ";", "," and line breaks, trimmed and joined with ","; none when none remain.
std::optional<QString> recipients(const std::optional<QString>& field);

// The compose link; none when the base address is not an http or https address or the link cannot
// be formed. An absent body is left out.
std::optional<QUrl> webLink(const std::optional<QString>& to, const std::optional<QString>& cc,
                            const std::optional<QString>& bcc, const std::optional<QString>& subject,
                            const std::optional<QString>& body, const std::optional<QString>& account);

// The base address in use: the user default when it is set, else defaultWebBase.
QString webBase();

} // namespace GmailCompose

} // namespace keldra
