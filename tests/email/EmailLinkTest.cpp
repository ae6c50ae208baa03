/*
 * Builds an EmailLink from a shown text and a destination and checks what the constructor derives
 * from the pair: the warning, if any, the short chip and the parsed url. One table covers warnings
 * and chips; two smaller tests cover the clean-up of the destination and displayTarget.
 */
#include "email/EmailLink.h"

#include "EmailTestPrinting.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Warning = EmailLink::Warning;

TEST(EmailLinkTest, WarningsAndChips)
{
    const struct {
        const char* text;
        const char* destination;
        std::optional<Warning> warning;
        const char* chip;
    } cases[] = {
        // Safe links: the chip is the text, or a short form when the text is the address itself.
        {"our site", "https://example.com/about", std::nullopt, "our site"},
        {"https://www.example.com/docs/", "https://www.example.com/docs/", std::nullopt, "example.com/docs"},
        {"https://example.com/", "https://example.com/", std::nullopt, "example.com"},
        {"https://example.com/a-very-long-path/of/many/parts", "https://example.com/a-very-long-path/of/many/parts",
         std::nullopt, "example.com"},
        {"https://example.com/docs?x=1", "https://example.com/docs?x=1", std::nullopt, "example.com"},
        {"WWW.Example.com", "WWW.Example.com", std::nullopt, "example.com"},
        {"Example.com/pricing", "https://shop.example.com/pricing", std::nullopt, "Example.com/pricing"},
        {"news.example.com", "https://example.com", std::nullopt, "news.example.com"},
        {"http://example.com:8080/x?y#z", "https://www.example.com", std::nullopt, "example.com"},
        {"Ann@Example.com ", "mailto:ann@example.com", std::nullopt, "Ann@Example.com "},
        {"mailto:Ann@example.com", "mailto:ann@example.com", Warning::mismatch("mailto:ann@example.com"), "ann@example.com"},
        {"Ann Lee", "mailto:ann@example.com", std::nullopt, "Ann Lee"},
        {"call us", "tel:+15551234", std::nullopt, "call us"},
        {"evil.example", "tel:+15551234", std::nullopt, "evil.example"},
        {"version 1.x", "https://example.com", std::nullopt, "version 1.x"},
        {"report.a", "https://example.com", std::nullopt, "report.a"},
        // Warnings: the chip tells the real destination.
        {"paypal.com", "https://evil.example.net/login", Warning::mismatch("paypal.com"), "evil.example.net"},
        {"www.PayPal.com", "https://evil.example.net", Warning::mismatch("paypal.com"), "evil.example.net"},
        {"ÄÖ.example.com", "https://evil.example.net", Warning::mismatch("äö.example.com"), "evil.example.net"},
        {"bob@example.com", "mailto:ann@example.com", Warning::mismatch("bob@example.com"), "ann@example.com"},
        {"<ann@example.com>", "mailto:ann@example.com", Warning::mismatch("<ann@example.com>"), "ann@example.com"},
        {"click", "https://192.168.0.1/admin", Warning::ipAddress(), "192.168.0.1"},
        {"click", "http://[::1]/", Warning::ipAddress(), "::1"},
        {"click", "https://XN--pypal-4ve.com", Warning::lookalike(), "xn--pypal-4ve.com"},
        {"click", "https://exämple.com", Warning::lookalike(), "xn--exmple-cua.com"},
        {"click", "JavaScript:alert(1)", Warning::scheme("javascript"), "JavaScript:alert(1)"},
        {"click", "file://server/share/x", Warning::scheme("file"), "server"},
        {"click", "docs/readme.html", Warning::unparseable(), "docs/readme.html"},
        {"click", "\n  /relative/path  ", Warning::unparseable(), "/relative/path"},
        {"click", "", Warning::unparseable(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " -> " + c.destination);
        // The rows with ä and Ö need UTF-8 decoding here; Latin-1 would read each such letter as
        // two characters.
        const EmailLink link(QString::fromUtf8(c.text), QString::fromUtf8(c.destination));
        EXPECT_EQ(link.warning, c.warning) << (link.warning ? link.warning->detail.toStdString() : "none");
        EXPECT_EQ(link.chip, QString::fromUtf8(c.chip));
        EXPECT_EQ(link.text, QString::fromUtf8(c.text));
        EXPECT_EQ(link.opensDirectly(), !c.warning);
    }
}

TEST(EmailLinkTest, DestinationIsTrimmedAndBareWwwGoesToHttps)
{
    const EmailLink link(QStringLiteral(" Docs "), QStringLiteral("\n www.Example.com/docs  "));
    // Only the white space goes: the case stays and no scheme is written into destination. The
    // https shows up in url alone.
    EXPECT_EQ(link.destination, QStringLiteral("www.Example.com/docs"));
    EXPECT_EQ(link.text, QStringLiteral(" Docs "));
    ASSERT_TRUE(link.url);
    EXPECT_EQ(link.url->scheme(), QStringLiteral("https"));
    EXPECT_FALSE(link.warning);
}

TEST(EmailLinkTest, DisplayTarget)
{
    // Mail shows the decoded address, %40 as @, without its query.
    EXPECT_EQ(EmailLink(QStringLiteral("write"), QStringLiteral("mailto:ann%40example.com?subject=Hi")).displayTarget(),
              QStringLiteral("ann@example.com"));
    EXPECT_EQ(EmailLink(QStringLiteral("x"), QStringLiteral("https://www.example.com/a?b")).displayTarget(),
              QStringLiteral("example.com"));
    // What does not parse falls back to the trimmed destination.
    EXPECT_EQ(EmailLink(QStringLiteral("x"), QStringLiteral(" not a link ")).displayTarget(),
              QStringLiteral("not a link"));
}

} // namespace
