/*
 * Exercises the pieces an email reader is built from: link checks, the plain-text body view, and
 * sender and date labels. The link, sender and date functions are static or free, so their tests
 * pass input straight in and compare the answer, mostly through tables with one row per case. Body
 * text is cut into paragraphs that remember their offset in the source, and highlight ranges given
 * in source offsets are then mapped onto a paragraph. A view is built only to read the font it
 * really uses. Nothing is shared between the tests.
 */
#include "email/EmailDocument.h"
#include "email/EmailLabels.h"
#include "email/EmailLinkSafety.h"
#include "email/views/EmailOriginalText.h"
#include "email/views/EmailTextView.h"
#include "ui/Fonts.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

EmailLink linkOf(const char* text, const char* destination)
{
    return EmailLink(QString::fromUtf8(text), QString::fromUtf8(destination));
}

TEST(EmailLinkSafetyTest, ReadsOnlyItsOwnLinkAddressesAsText)
{
    // The second argument, 20, is the number of links, so positions 0 to 19 are accepted and 20 is
    // already out of range. A sign is read as part of the number: "+2" gives 2, while "-1" falls
    // below the range. The twenty-digit number does not fit in 64 bits and gives no position. The
    // scheme is compared case-sensitively.
    const struct {
        const char* address;
        std::optional<qsizetype> expected;
    } cases[] = {
        {"keldra-email-link://17", 17}, {"keldra-email-link://+2", 2}, {"keldra-email-link://0", 0},
        {"keldra-email-link://-1", std::nullopt}, {"keldra-email-link://20", std::nullopt},
        {"keldra-email-link://x", std::nullopt}, {"keldra-email-link://", std::nullopt},
        {"keldra-email-link://99999999999999999999", std::nullopt}, {"https://example.com", std::nullopt},
        {"KELDRA-EMAIL-LINK://1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailLinkSafety::position(QString::fromUtf8(c.address), 20), c.expected) << c.address;
}

TEST(EmailLinkSafetyTest, ExplainsEveryWarningAndOffersToOpenOnlyOpenableLinks)
{
    const struct {
        EmailLink link;
        bool atOnce;
        const char* title;
        const char* message;
    } cases[] = {
        {linkOf("example.com", "https://example.com/a"), true, "Open this link?", "example.com"},
        {linkOf("paypal.com", "https://evil.example/login"), false, "Open this link?",
            "The email shows paypal.com, but the link goes to evil.example."},
        {linkOf("here", "http://192.168.1.9/x"), false, "Open this link?",
            "This link goes to an IP address (192.168.1.9) instead of a named site."},
        {linkOf("here", "javascript:alert(1)"), false, "Keldra won't open this link",
            "It is a javascript: link, which Keldra never opens."},
        {linkOf("here", "https://xn--pypal-4ve.com"), false, "Open this link?",
            "The address xn--pypal-4ve.com may be made to look like another site."},
        {linkOf("dana@example.com", "mailto:sam@example.org"), false, "Open this link?",
            "The email shows dana@example.com, but the link goes to sam@example.org."},
    };
    for (const auto& c : cases) {
        // Names the destination in a failure message, since the three checks below are shared by
        // the whole table.
        SCOPED_TRACE(c.link.destination.toStdString());
        EXPECT_EQ(EmailLinkSafety::opensAtOnce(c.link), c.atOnce);
        EXPECT_EQ(EmailLinkSafety::dialogTitle(c.link), c.title);
        EXPECT_EQ(EmailLinkSafety::warningText(c.link), c.message);
    }
}

TEST(EmailLinkSafetyTest, AMailLinkKeepsOnlyItsMailFieldsAndGmailOpensOnlyOnTheWeb)
{
    // "attach" is dropped, while "Body" is kept with its own capitals, so field names are matched
    // without regard to case. The kept values stay percent-encoded.
    const QUrl mail(QStringLiteral("mailto:a@example.com?subject=Hi&attach=/etc/passwd&Body=x&in-reply-to=%3Cm%3E"));
    EXPECT_EQ(EmailLinkSafety::addressToOpen(mail).toString(),
              "mailto:a@example.com?subject=Hi&Body=x&in-reply-to=%3Cm%3E");
    // With its only field dropped, the address also loses the "?".
    EXPECT_EQ(EmailLinkSafety::addressToOpen(QUrl(QStringLiteral("mailto:a@example.com?attach=x"))).toString(),
              "mailto:a@example.com");
    EXPECT_TRUE(EmailLinkSafety::webAddress(QStringLiteral("https://mail.google.com/mail/u/0/#all/x")));
    for (const char* refused : {"file:///etc/passwd", "javascript:x", "https://", "not an address"})
        EXPECT_FALSE(EmailLinkSafety::webAddress(QString::fromUtf8(refused))) << refused;
    EXPECT_FALSE(EmailLinkSafety::webAddress(std::nullopt));
}

TEST(EmailOriginalTextTest, CutsParagraphsAtBlankLinesKeepingOffsets)
{
    using P = EmailBodyParagraph;
    EXPECT_EQ(EmailOriginalText::paragraphs(QStringLiteral("a\nb")), (std::vector<P>{{QStringLiteral("a\nb"), 0}}));
    // Offsets count characters of the source, line ends included: "one" fills 0 to 2, the two CRLF
    // pairs fill 3 to 6, so "two" starts at 7.
    EXPECT_EQ(EmailOriginalText::paragraphs(QStringLiteral("one\r\n\r\ntwo")),
              (std::vector<P>{{QStringLiteral("one"), 0}, {QStringLiteral("two"), 7}}));
    // The offset points at the trimmed text: two line feeds and two spaces put "one" at 4, and its
    // four line feeds at 7 to 10 put "two" at 11.
    EXPECT_EQ(EmailOriginalText::paragraphs(QStringLiteral("\n\n  one\n\n\n\ntwo  \n")),
              (std::vector<P>{{QStringLiteral("one"), 4}, {QStringLiteral("two"), 11}}));
    EXPECT_TRUE(EmailOriginalText::paragraphs(QStringLiteral(" \n\n \n")).empty());

    const P paragraph{QStringLiteral("abcd"), 5};
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    // The paragraph covers source offsets 5 up to, but not including, 9. The range 3 to 10 is
    // clipped to 5 to 9, and subtracting 5 gives 0 and 4.
    EXPECT_EQ(EmailOriginalText::marked(paragraph, {{3, 10, {}}}), (Ranges{{0, 4}}));
    // An empty range marks nothing, nor do ranges that merely touch the paragraph: one starts at
    // its end, 9, the other ends at its start, 5.
    EXPECT_EQ(EmailOriginalText::marked(paragraph, {{6, 6, {}}, {9, 12, {}}, {0, 5, {}}}), Ranges{});
}

// The text in the body style, the subheadline style when compact: 13 and 11 points.
TEST(EmailOriginalTextTest, TheTextIsInTheBodyOrSubheadlineStyle)
{
    for (const auto& [compact, size] : {std::pair{false, 13}, std::pair{true, 11}}) {
        EmailOriginalText original(QStringLiteral("Hello there"), {}, compact);
        QTextCursor reading(original.textView()->document());
        // A cursor's character format is that of the character before it, so position 1 reads the
        // first letter.
        reading.setPosition(1);
        EXPECT_EQ(reading.charFormat().font().pointSizeF(), Fonts::system(size).pointSizeF()) << compact;
    }
}

TEST(EmailLabelsTest, NamesTheSenderAndLeavesUnreadableDatesEmpty)
{
    // A name made only of blanks counts as missing, but a lone "<" gives an empty name, not
    // "Unknown sender". An address stands in when no name precedes it, and surrounding quotes of
    // either kind are removed.
    const struct {
        const char* from;
        const char* name;
    } senders[] = {
        {"", "Unknown sender"}, {"   ", "Unknown sender"}, {"<dana@example.com>", "dana@example.com"},
        {"\"Dana Reyes\" <dana@example.com>", "Dana Reyes"}, {"'Sam' <s@x>", "Sam"}, {"<", ""}, {"Dana <", "Dana"},
        {"  dana@example.com ", "dana@example.com"},
    };
    for (const auto& c : senders)
        EXPECT_EQ(emailSenderName(QString::fromUtf8(c.from)), c.name) << c.from;

    EXPECT_EQ(emailDateTime(QStringLiteral("yesterday")), "");
    EXPECT_EQ(emailDateTime(QString()), "");
    EXPECT_FALSE(emailDateTime(QStringLiteral("2025-01-06T09:30:00Z")).isEmpty());
    const QTimeZone utc = QTimeZone::utc();
    // A fixed "now" and zone keep the results independent of the machine's clock. Against 10 June
    // 2025, the three dates fall on the same day, in the same year and in the year before, and
    // each gets its own form: time, day without year, and date with year.
    const Timestamp now = timestamp::fromQDateTime(QDateTime(QDate(2025, 6, 10), QTime(15, 0), utc));
    EXPECT_EQ(emailListDate(QStringLiteral("nonsense"), now, utc), "");
    const QString today = emailListDate(QStringLiteral("2025-06-10T09:05:00Z"), now, utc);
    const QString thisYear = emailListDate(QStringLiteral("2025-01-06T09:30:00Z"), now, utc);
    const QString lastYear = emailListDate(QStringLiteral("2024-01-06T09:30:00Z"), now, utc);
    EXPECT_TRUE(today.contains(QStringLiteral("9")) && today.contains(QStringLiteral("05"))) << today.toStdString();
    EXPECT_TRUE(thisYear.contains(QStringLiteral("6")) && !thisYear.contains(QStringLiteral("2025"))) << thisYear.toStdString();
    EXPECT_TRUE(lastYear.contains(QStringLiteral("2024"))) << lastYear.toStdString();
}

} // namespace
