#pragma once

#include "memories/MemoryShareContent.h"
#include "platform/Pasteboard.h"

#include <QString>
#include <QUrl>

#include <memory>

class QTextDocument;

namespace keldra::MacMemoryShareHelper {

// The Markdown as rich text through the program's own renderer, which never runs raw HTML.
std::unique_ptr<QTextDocument> attributedMarkdown(const QString& markdown);
// The rich text as an HTML document.
QString htmlString(const QTextDocument& rich);

// The rendered Markdown as "text/html" and its source as "text/plain".
void copyRichText(const QString& markdown, Pasteboard& pasteboard = Pasteboard::general());
void copyPlainText(const QString& text, Pasteboard& pasteboard = Pasteboard::general());

// "mailto:" with the title as subject and the summary's Markdown as body, percent-encoded as
// RFC 6068 asks (UTF-8, line breaks as CRLF); no recipient.
QUrl emailURL(const Content& content);
// Hands the mail link to the user's mail program; false when nothing took it.
bool composeEmail(const Content& content);

} // namespace keldra::MacMemoryShareHelper
