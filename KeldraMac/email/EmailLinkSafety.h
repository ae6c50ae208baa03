#pragma once

#include "email/EmailLink.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// What a tap on a link of an email body may do. The body view's links name only a position in the
// document's links ("keldra-email-link://17"); such an address is read as text, never as a URL
// (a URL would read the host "17" as the address 0.0.0.17).
namespace EmailLinkSafety {

// "keldra-email-link://" + the position.
QString address(qsizetype position);
// The position an address of the body view names, when it is one and lies among `count` links.
std::optional<qsizetype> position(const QString& address, qsizetype count);

// Whether the link's address may be opened at all: present, with an openable scheme.
bool isOpenable(const EmailLink& link);
// Opens at once: no warning, and openable.
bool opensAtOnce(const EmailLink& link);
// "Open this link?" or "Keldra won't open this link".
QString dialogTitle(const EmailLink& link);
QString warningText(const EmailLink& link);
// What is handed to the desktop: a mailto keeps only its to, cc, bcc, subject, body and
// in-reply-to fields (an attach= field could name a local file).
QUrl addressToOpen(const QUrl& url);

// An email's Gmail address as a web address: only http or https with a host; none otherwise.
std::optional<QUrl> webAddress(const std::optional<QString>& text);

} // namespace EmailLinkSafety

} // namespace keldra
