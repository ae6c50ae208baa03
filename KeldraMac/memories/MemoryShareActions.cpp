/*
 * Hands a memory to the pasteboard or to a mail program. The rich copy renders the Markdown to a
 * document and turns that into HTML, and the mail goes out as a link built by emailURL.
 */
#include "memories/MemoryShareActions.h"

#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownStyle.h"

#include <QDesktopServices>
#include <QTextDocument>

namespace keldra::MacMemoryShareHelper {

namespace {

// Everything but the unreserved characters is escaped, so "&", "=", "#", "%" and "+" in a text
// stay in their field.
QByteArray mailtoField(QString text)
{
    // Line breaks are first reduced to "\n" and then widened, so "a\r\nb\rc" becomes
    // "a\r\nb\r\nc". Without this first step a "\r\n" would end up as two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(text);
}

} // namespace

std::unique_ptr<QTextDocument> attributedMarkdown(const QString& markdown)
{
    auto rich = std::make_unique<QTextDocument>();
    MarkdownDocumentBuilder(MarkdownStyle::standard(), false).build(markdown, *rich);
    return rich;
}

QString htmlString(const QTextDocument& rich)
{
    return rich.toHtml();
}

void copyRichText(const QString& markdown, Pasteboard& pasteboard)
{
    const std::unique_ptr<QTextDocument> rich = attributedMarkdown(markdown);
    pasteboard.setContents({markdown, htmlString(*rich)});
}

void copyPlainText(const QString& text, Pasteboard& pasteboard)
{
    pasteboard.setContents({text, std::nullopt});
}

QUrl emailURL(const Content& content)
{
    const QByteArray address = "mailto:?subject=" + mailtoField(content.title) + "&body=" + mailtoField(content.summaryMarkdown);
    // The fields are already percent-encoded, so the link is read as encoded text. Strict mode
    // makes a malformed one invalid, which composeEmail tests before opening it.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

bool composeEmail(const Content& content)
{
    const QUrl address = emailURL(content);
    return address.isValid() && QDesktopServices::openUrl(address);
}

} // namespace keldra::MacMemoryShareHelper
