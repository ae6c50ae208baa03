/*
 * Feeds links of many schemes to the check and to the opener, and expects both to agree. Handlers
 * registered for every scheme in the table catch what would go to the desktop, so nothing is
 * really launched.
 */
#include "support/OpenedLinks.h"
#include "ui/ExternalLinks.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Links from mail, sources and Markdown reach the browser only when they are web addresses.
TEST(ExternalLinksTest, OnlyWebAddressesWithAHostAreOpened)
{
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"https://mail.google.com/mail/u/0/#all/abc", true},
        {"http://example.com/page", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:ada@example.com", false},
        {"ai.keldraapp.mac://threads/t-1", false},
        {"data:text/html,<b>hi</b>", false},
        {"smb://server/share", false},
        {"https:", false},
        {"/relative/path", false},
        {"", false},
    };
    keldra::test::OpenedLinks opened;
    // Refused schemes are listed too, so that a link opened by mistake is recorded and does not go
    // unnoticed.
    const QStringList schemes{"http", "https", "javascript", "file", "mailto", "ai.keldraapp.mac", "data", "smb"};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.urls.clear();
        const QUrl url(QString::fromUtf8(c.link));
        // HTTPS in capitals passes because QUrl lowercases the scheme, while "https:" fails for
        // want of a host.
        EXPECT_EQ(ExternalLinks::isOpenable(url), c.opens);
        EXPECT_EQ(ExternalLinks::open(url), c.opens);
        EXPECT_EQ(opened.urls.size(), c.opens ? 1u : 0u);
    }
    // The handlers refer to the local recorder and would otherwise stay registered after it is
    // gone.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace
