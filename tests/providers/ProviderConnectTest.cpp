// A provider connected through the browser: the one-time loopback address, the stand-in's consent
// page, its Allow or Deny, and the completion address the program is opened with.

#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/ProviderEndpoints.h"
#include "devserver/DevServer.h"
#include "providers/IntegrationService.h"
#include "support/BrowserVisit.h"
#include "support/OpenedLinks.h"
#include "support/TestBackend.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Provider = IntegrationService::IntegrationProvider;

// Routes http links that the program opens into a recorder instead of a real browser. The tests
// then follow the recorded addresses themselves, one redirect at a time, so each step's status and
// target can be checked.
class ProviderConnectTest : public ::testing::Test {
protected:
    ProviderConnectTest() { QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open"); }
    ~ProviderConnectTest() override
    {
        // The handler is registered for the whole process and points at a member, so it must be
        // removed here, before the members are destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // This is static state, and a provider left in it would be seen by the next test.
        IntegrationService::completedProvider.reset();
    }

    // Opens the provider's page as the Connect button does and follows the browser to the consent
    // page; answers with the page's link of that id.
    QUrl consentAnswer(Provider provider, const char* answer)
    {
        IntegrationService::connect(provider, QString::fromLatin1(TestBackend::initialToken));
        // The first visit goes to the loopback address the program opened, which answers with a
        // redirect to the actual consent page.
        const BrowserVisit loopback = visit(browser.urls.back());
        EXPECT_EQ(loopback.status, 302);
        const BrowserVisit page = visit(loopback.location);
        EXPECT_EQ(page.status, 200);
        const QRegularExpression link(QStringLiteral("id=\"%1\" href=\"([^\"]+)\"").arg(QLatin1String(answer)));
        const auto match = link.match(QString::fromUtf8(page.body));
        EXPECT_TRUE(match.hasMatch()) << page.body.toStdString();
        // The link is written in HTML, where an ampersand appears as an entity. It must be turned
        // back before parsing or the query items would have wrong names. The link may be relative,
        // so it is resolved against the page's address.
        const QUrl answered = loopback.location.resolved(QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))));
        const BrowserVisit back = visit(answered);
        EXPECT_EQ(back.status, 302);
        // Returned without being visited: it has the program's own scheme and is meant for
        // handleCallback.
        return back.location;
    }

    TestBackend backend;
    OpenedLinks browser;
};

TEST_F(ProviderConnectTest, ConnectAddressesCarryTheirItemsInOrder)
{
    const auto google = IntegrationService::connectURL(Provider::google, QStringLiteral("t&k"));
    ASSERT_TRUE(google);
    // The token "t&k" becomes t%26k, so it cannot split into two query items. Colons, slashes and
    // commas in the scopes stay as written, and the comparison is on the encoded text, so order
    // and encoding both count.
    EXPECT_EQ(google->query(QUrl::FullyEncoded),
              QStringLiteral("scopes=https://www.googleapis.com/auth/calendar.readonly,https://www.googleapis.com/auth/gmail.readonly,"
                             "https://www.googleapis.com/auth/gmail.compose&mobile=1&scheme=ai.keldraapp.mac&access_token=t%26k"));
    const auto linear = IntegrationService::connectURL(Provider::linear, QStringLiteral("tok"));
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->path(), QStringLiteral("/tracker/linear/redirect"));
    // The same trailing items as above, but no scopes item for this provider.
    EXPECT_EQ(linear->query(QUrl::FullyEncoded), QStringLiteral("mobile=1&scheme=ai.keldraapp.mac&access_token=tok"));
}

TEST_F(ProviderConnectTest, AllowConnectsAGoogleAccountAndNamesTheProvider)
{
    // Set to a different provider first, so that the check below can tell clearing from a value
    // that was absent all along.
    IntegrationService::completedProvider = Provider::linear;
    const QUrl back = consentAnswer(Provider::google, "allow");
    EXPECT_FALSE(IntegrationService::completedProvider) << "the opener clears it";
    EXPECT_EQ(back.toString(), QStringLiteral("ai.keldraapp.mac://oauth/complete?provider=google"));
    // The opened address is the loopback one; the token appears later, in the redirect, and so
    // stays out of what is handed to the browser opener.
    EXPECT_FALSE(browser.urls.back().toString().contains(QLatin1String(TestBackend::initialToken)));
    ASSERT_TRUE(IntegrationService::handleCallback(back.toString(QUrl::FullyEncoded)));
    EXPECT_EQ(IntegrationService::completedProvider, Provider::google);

    const auto accounts = runTask(CalendarEndpoints(backend.client()).calendarAccounts());
    // The demo data starts with one account, and allowing access adds the second.
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[1].calendars.size(), 3u);
}

TEST_F(ProviderConnectTest, DenyNamesNoProvider)
{
    const QUrl back = consentAnswer(Provider::linear, "deny");
    EXPECT_EQ(back.toString(), QStringLiteral("ai.keldraapp.mac://oauth/complete"));
    // Still accepted as a completion address. Without a provider item it ends the flow but reports
    // nothing as connected.
    ASSERT_TRUE(IntegrationService::handleCallback(back.toString(QUrl::FullyEncoded)));
    EXPECT_FALSE(IntegrationService::completedProvider);
    const auto linear = runTask(ProviderEndpoints(backend.client()).linearConnections());
    EXPECT_TRUE(linear.empty());
}

TEST_F(ProviderConnectTest, TheConsentPageRefusesAStrangerOrAnotherScheme)
{
    // Takes the address by value, so each call changes its own copy of the page address. The old
    // item is removed before the new one is added, since adding alone would leave two of the same
    // name.
    const auto refused = [](QUrl url, const char* item, const char* value) {
        QUrlQuery query(url);
        query.removeQueryItem(QString::fromLatin1(item));
        query.addQueryItem(QString::fromLatin1(item), QString::fromLatin1(value));
        url.setQuery(query);
        return visit(url).status;
    };
    const QUrl page = *IntegrationService::connectURL(Provider::linear, QString::fromLatin1(TestBackend::initialToken));
    EXPECT_EQ(refused(page, "access_token", "not-a-token"), 401);
    EXPECT_EQ(refused(page, "scheme", "https"), 400);
    // Begins with the accepted scheme but goes on, so the server has to compare the whole text and
    // not a prefix.
    EXPECT_EQ(refused(page, "scheme", "ai.keldraapp.mac.evil"), 400);
}

TEST_F(ProviderConnectTest, AutoAllowAnswersAtOnce)
{
    backend.server().setConsentAutoAllow(true);
    IntegrationService::connect(Provider::linear, QString::fromLatin1(TestBackend::initialToken));
    // The inner visit follows the loopback redirect and the outer one requests the consent page,
    // which with auto-allow redirects straight to the completion address.
    const BrowserVisit page = visit(visit(browser.urls.back()).location);
    EXPECT_EQ(page.status, 302);
    EXPECT_EQ(page.location.toString(), QStringLiteral("ai.keldraapp.mac://oauth/complete?provider=linear"));
    const auto linear = runTask(ProviderEndpoints(backend.client()).linearConnections());
    // Confirms that the connection was stored, not just that the browser was sent back.
    ASSERT_EQ(linear.size(), 1u);
}

TEST(IntegrationErrorTest, DescriptionsNameTheFailure)
{
    // The failed case adds its own text after a fixed opening; the other two descriptions are
    // fixed.
    EXPECT_EQ(IntegrationError::failed(QStringLiteral("Could not open browser.")).description(),
              QStringLiteral("Connection failed: Could not open browser."));
    EXPECT_EQ(IntegrationError::cancelled().description(), QStringLiteral("Connection was cancelled."));
    EXPECT_EQ(IntegrationError::invalidCallback().description(), QStringLiteral("Invalid callback received."));
}

} // namespace
