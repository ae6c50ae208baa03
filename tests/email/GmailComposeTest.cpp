/*
 * Checks the text steps behind a Gmail compose link: markup turned into plain text, recipient
 * lists normalised, and a web address built within a length limit. Most results are compared with
 * literals, while the HTML anchor step is also held against a chain of ICU expressions written
 * here, so a divergence between the two fails a case. The link tests read the address back through
 * QUrlQuery, and compare encoded text or its length where the exact form is the point. The tests
 * share no state and need no event loop.
 */
#include "email/GmailCompose.h"

#include "EmailTestPrinting.h"

#include <QUrlQuery>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <memory>

using namespace keldra;

namespace {

QUrlQuery composeQuery(const QUrl& url)
{
    return QUrlQuery(url);
}

// Compiles the pattern and replaces all its matches in one call. In the replacement, $1 and $2 are
// ICU group references. ICU's dot stops at Unicode line terminators, U+2028 included, and the
// anchor cases below depend on that.
QString icuReplaceAll(const QString& text, const char16_t* pattern, const char16_t* replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, parseError, status));
    // Needs a name of its own: the matcher refers to this string without copying it, so a
    // temporary would be gone by the time replaceAll reads it.
    const icu::UnicodeString input(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(replacement), status);
    // The ICU buffer need not end in a NUL, so the length goes along, and QString copies the units
    // before the local string dies.
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

// The HTML steps written as the plain expressions: the program's one-pass anchor step must agree.
QString referenceFromHTML(QString text)
{
    // The order matters: breaks, paragraphs, list items and anchors are rewritten while their tags
    // still exist, because the last step deletes whatever tags are left.
    text = icuReplaceAll(text, u"(?i)<br\\s*/?>", u"\n");
    text = icuReplaceAll(text, u"(?i)</(p|div)>", u"\n\n");
    text = icuReplaceAll(text, u"(?i)<li[^>]*>", u"- ");
    text = icuReplaceAll(text, u"(?i)</li>", u"\n");
    // Group 1 is the address and group 2 the shown text, which may not cross a line. The greedy
    // run before href makes the last one win, so a tag with href 1 and then href 2 around "two"
    // gives "two (2)".
    text = icuReplaceAll(text, u"(?i)<a\\s[^>]*href=\"([^\"]*)\"[^>]*>(.*?)</a>", u"$2 ($1)");
    return icuReplaceAll(text, u"<[^>]+>", u"");
}

TEST(GmailComposeTest, PlainTextFromHTMLAndMarkdown)
{
    // Some rows pin down limits. Bold and span tags alone do not make a text HTML, so its entity
    // stays as written. Entities are decoded once: the doubly escaped "less than" comes out singly
    // escaped. A bold run must close on its own line, and five newlines shrink to two.
    const struct {
        const char* input;
        const char* plain;
    } cases[] = {
        {"<p>One</p><p>Two</p>", "One\n\nTwo"},
        {"See <a href=\"https://x.io/a\">the page</a>.", "See the page (https://x.io/a)."},
        {"See [the page](https://x.io/a).", "See the page (https://x.io/a)."},
        {"<b>bold</b> &amp; <span>x</span>", "<b>bold</b> &amp; <span>x</span>"},
        {"<div>a&amp;lt;b &nbsp;c</div>", "a&lt;b  c"},
        {"<ul><li>one</li><li>two</li></ul>", "- one\n- two"},
        {"line<br/>next<BR>last", "line\nnext\nlast"},
        {"**bold** and __also__ and *single*", "bold and also and *single*"},
        {"**across\nlines**", "**across\nlines**"},
        {"# Title\n## Sub\ntext `code`", "Title\nSub\ntext code"},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"  \n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmailCompose::plainText(QString::fromUtf8(c.input)), QString::fromUtf8(c.plain)) << c.input;
}

TEST(GmailComposeTest, AnchorsAgreeWithTheExpression)
{
    // The awkward shapes are nesting, line breaks inside an anchor, missing ends and a ">" within
    // the address. In the nested case the first anchor runs to the first closing tag, giving "open
    // inner (u)".
    const char* cases[] = {
        "<a href=\"u\">t</a>",
        "<A HREF=\"u\">t</A> and <a  class=\"k\" href=\"v\" id=\"z\">s</a>",
        "<a href=\"u\">open <a href=\"v\">inner</a>",
        "<a href=\"u\">broken\nline</a> <a href=\"w\">ok</a>",
        "<a href=\"u\">never closed <a href=\"v\">nor this",
        "<a href=\"x>y\">odd</a>",
        "<a href=\"1\" href=\"2\">two</a>",
        "<a\thref=\"t\"></a>",
        "<ab href=\"u\">no</a>",
        "<a href=\"u\" >unterminated",
        "<a href=\"u\">a\u2028b</a><a href=\"v\">c</a>",
    };
    for (const char* c : cases) {
        // The paragraph tag in front marks the whole text as HTML, so a case takes that route even
        // if its own tags would not be enough.
        const QString text = QStringLiteral("<p>") + QString::fromUtf8(c);
        // plainText trims its result and the reference does not. The anchor with no text shows it:
        // the reference yields " (t)" and must be cut to "(t)".
        EXPECT_EQ(GmailCompose::plainText(text), referenceFromHTML(text).trimmed()) << c;
    }
}

TEST(GmailComposeTest, RecipientsAreCutAndJoined)
{
    EXPECT_EQ(GmailCompose::recipients(QStringLiteral(" a@x.io ; b@x.io,,c@x.io\n d@x.io ")),
              QStringLiteral("a@x.io,b@x.io,c@x.io,d@x.io"));
    // A list of nothing but separators counts as absent, the same as no list at all.
    EXPECT_EQ(GmailCompose::recipients(QStringLiteral(" ;, \n ,")), std::nullopt);
    EXPECT_EQ(GmailCompose::recipients(std::nullopt), std::nullopt);
    // A CR LF pair is not a cut; its ends are trimmed.
    EXPECT_EQ(GmailCompose::recipients(QStringLiteral("a@x.io\r\nb@x.io")), QStringLiteral("a@x.io\r\nb@x.io"));
}

TEST(GmailComposeTest, LinkCarriesTheFieldsInOrder)
{
    // The second argument holds separators alone and the third is absent; neither may leave an
    // empty parameter in the link.
    const auto composed = GmailCompose::compose(QStringLiteral("a@x.io; b@x.io"), QStringLiteral(" ;"), std::nullopt,
                                                QStringLiteral("  Hello & bye  "), QStringLiteral("me @x.io"),
                                                QStringLiteral("**Hi** there"));
    ASSERT_TRUE(composed);
    EXPECT_FALSE(composed->bodyOmitted);
    EXPECT_EQ(composed->plainBody, QStringLiteral("Hi there"));
    EXPECT_EQ(composed->web.scheme(), QStringLiteral("https"));
    EXPECT_EQ(composed->web.host(), QStringLiteral("mail.google.com"));
    EXPECT_EQ(composed->web.path(), QStringLiteral("/mail/"));
    const QUrlQuery query = composeQuery(composed->web);
    QStringList names;
    for (const auto& item : query.queryItems())
        names.append(item.first);
    EXPECT_EQ(names, (QStringList{"view", "fs", "to", "su", "body", "authuser"}));
    EXPECT_EQ(query.queryItemValue("to", QUrl::FullyDecoded), QStringLiteral("a@x.io,b@x.io"));
    // The ampersand has to be percent-encoded in the link, otherwise the subject would end at
    // "Hello " and the rest would read as another parameter.
    EXPECT_EQ(query.queryItemValue("su", QUrl::FullyDecoded), QStringLiteral("Hello & bye"));
    EXPECT_EQ(query.queryItemValue("authuser", QUrl::FullyDecoded), QStringLiteral("me @x.io"));

    // An account without an at sign is left out. A body that is blank once its tags are gone adds
    // no parameter and does not count as omitted.
    const auto bare = GmailCompose::compose(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            QStringLiteral("no-at-sign"), QStringLiteral("<p> </p>"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->web.query(QUrl::FullyEncoded), QStringLiteral("view=cm&fs=1"));
    EXPECT_FALSE(bare->bodyOmitted);
}

TEST(GmailComposeTest, LongBodyIsLeftOutAtTheLimit)
{
    const QString to = QStringLiteral("a@x.io");
    // Everything the link holds besides the body's own characters. The filler letter needs no
    // percent-encoding, so each one adds exactly one to the encoded length and the link ends right
    // on the limit.
    const qsizetype fixedLength
        = GmailCompose::webLink(to, {}, {}, {}, QString(), {})->toString(QUrl::FullyEncoded).size()
        + QStringLiteral("&body=").size();
    const QString fits(GmailCompose::maxLinkLength - fixedLength, u'a');
    const auto atLimit = GmailCompose::compose(to, {}, {}, {}, {}, fits);
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->web.toString(QUrl::FullyEncoded).size(), GmailCompose::maxLinkLength);
    EXPECT_FALSE(atLimit->bodyOmitted);

    // One character past the limit drops the body from the link whole, not cut short, while
    // plainBody still carries all of it for the caller.
    const auto over = GmailCompose::compose(to, {}, {}, {}, {}, fits + u'a');
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->bodyOmitted);
    EXPECT_EQ(over->plainBody, fits + u'a');
    EXPECT_EQ(over->web, GmailCompose::webLink(to, {}, {}, {}, {}, {}));

    // The account's parameter counts towards the length too: the body that just fitted is now left
    // out, and the account stays.
    const auto account = GmailCompose::compose(to, {}, {}, {}, QStringLiteral("me@x.io"), fits);
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->bodyOmitted);
    EXPECT_TRUE(composeQuery(account->web).hasQueryItem("authuser"));
}

} // namespace
