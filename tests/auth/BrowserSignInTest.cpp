/*
 * Runs the browser sign-in of the OAuth service from the authorize URL, through the callback the
 * fixture's browser hands back, to the token exchange on the fixture's server. The tests look at
 * both ends of that path: the URLs the browser was asked to open and the requests the server
 * received, or the kind of error a failed run ends in. Within a test the browser, service and
 * server are shared, so opened URLs and requests add up over several sign-ins and a setting stays
 * until it is changed. The last tests need no fixture and call the static functions that recognise
 * callbacks and make PKCE values.
 */
#include "support/SignInFixture.h"

#include "auth/OAuthError.h"
#include "support/OutputCapture.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using namespace keldra;
using namespace keldra::test;

namespace {

// Only an OAuthError is turned into its kind; another exception passes through and fails the test.
// ADD_FAILURE does not leave the function, so the return after it is a filler value, and a case
// that expects tokenExchangeFailed still fails when nothing was thrown.
OAuthError::Kind signInErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const OAuthError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no OAuthError";
    return OAuthError::Kind::tokenExchangeFailed;
}

// Keeps the order and the duplicates of the query, so callers can check position and count as well
// as presence.
QStringList itemNames(const QUrl& url)
{
    QStringList names;
    for (const auto& [name, value] : QUrlQuery(url).queryItems())
        names.append(name);
    return names;
}

class BrowserSignInTest : public SignInFixture {
protected:
    OAuthTokenResponse signInThroughBrowser(bool forceLoginPrompt = false, bool signOutFirst = false)
    {
        return runTask(oauth->signIn(baseURL, forceLoginPrompt, signOutFirst));
    }

    OAuthError::Kind failureOfSignIn()
    {
        return signInErrorOf([&] { signInThroughBrowser(); });
    }
};

TEST_F(BrowserSignInTest, SignsInThroughTheBrowserWithPKCE)
{
    OutputCapture output;
    const OAuthTokenResponse reply = signInThroughBrowser();
    // An assertion rather than an expectation, because the optionals are dereferenced further
    // down.
    ASSERT_TRUE(reply.idToken && reply.refreshToken && reply.accessToken);

    ASSERT_EQ(browser.opened.size(), 1u);
    const QUrl authorize = browser.opened.front();
    EXPECT_EQ(authorize.path(), QStringLiteral("/auth/oauth2/authorize"));
    EXPECT_EQ(itemNames(authorize), (QStringList{"client_id", "response_type", "redirect_uri", "scope", "code_challenge",
                                                 "code_challenge_method", "state"}));
    // Checked on the encoded text, since a decoded value would not show whether a space was sent
    // as %20.
    EXPECT_TRUE(authorize.toString(QUrl::FullyEncoded)
                    .contains(QStringLiteral("scope=openid%20profile%20email%20offline_access")));
    const QUrlQuery query(authorize);
    // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character, base64url without padding
    // needs 43 characters.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")).size(), 22);

    // The challenge is the S256 of the verifier that the exchange sent.
    const auto exchange = server->requests("POST", "/auth/oauth2/token").front();
    // The exchange body is form-encoded, which has the shape of a URL query, so the same parser
    // reads it.
    const QUrlQuery form(QString::fromStdString(exchange.body));
    const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"));
    EXPECT_EQ(OAuthService::codeChallenge(verifier), query.queryItemValue(QStringLiteral("code_challenge")));

    // Its ID token is a JWT with the claims the program reads, and it works as the bearer.
    const QByteArray payload = QByteArray::fromBase64(reply.idToken->split(u'.').at(1).toLatin1(),
                                                      QByteArray::Base64UrlEncoding);
    // The payload is the middle one of the dot-separated parts, hence at(1) above. parse throws on
    // malformed JSON and at() on a missing claim, so either one fails the test.
    const auto claims = nlohmann::json::parse(payload.toStdString());
    EXPECT_EQ(claims.at("sub"), "demo-user");
    EXPECT_EQ(claims.at("email"), "demo@keldra.local");
    EXPECT_EQ(claims.at("given_name"), "Demo");

    // The verifier belongs with the tokens here: whoever holds it and the authorization code can
    // complete the exchange.
    for (const QString& secret : {*reply.idToken, *reply.refreshToken, verifier})
        EXPECT_FALSE(output.lines().join(u'\n').contains(secret)) << "secrets never reach the log";
}

TEST_F(BrowserSignInTest, AForcedLoginAndTheWebSignOutDetour)
{
    signInThroughBrowser(true, false);
    // The prompt item comes after the seven of an ordinary sign-in, which makes eight.
    EXPECT_EQ(itemNames(browser.opened.back()).last(), QStringLiteral("prompt"));
    EXPECT_EQ(itemNames(browser.opened.back()).size(), 8);

    signInThroughBrowser(false, true);
    const QUrl detour = browser.opened.back();
    EXPECT_EQ(detour.path(), QStringLiteral("/mobile/sign-out"));
    // Read in its encoded form, because the number of encodings is what the next lines check.
    // mid(5) then drops the five characters of "next=".
    const QString encoded = detour.query(QUrl::FullyEncoded);
    ASSERT_TRUE(encoded.startsWith(QStringLiteral("next=")));
    // Decoded exactly once. A space in the scope stands as %2520 inside next and becomes %20 here;
    // had the authorize URL been put in without encoding it again, a plain space would come out.
    const QString next = QUrl::fromPercentEncoding(encoded.mid(5).toLatin1());
    EXPECT_TRUE(next.startsWith(QStringLiteral("/auth/oauth2/authorize?client_id=keldra.mac&")));
    EXPECT_TRUE(next.contains(QStringLiteral("scope=openid%20profile"))) << "still encoded once";
    EXPECT_EQ(server->requests("GET", "/mobile/sign-out").size(), 1u);
}

TEST_F(BrowserSignInTest, TheBrowserIsTriedThreeTimes)
{
    // Without a pause the repeated starts cost the test no time.
    oauth->setStartRetryPause(std::chrono::milliseconds(0));
    // Two starts fail and the third works; failed starts are counted in opened too, so it holds
    // three URLs.
    browser.startFailures = 2;
    EXPECT_TRUE(signInThroughBrowser().idToken);
    EXPECT_EQ(browser.opened.size(), 3u);

    // Now all three starts fail and no fourth follows, which brings the total to 3 + 3 = 6.
    browser.startFailures = 3;
    EXPECT_EQ(failureOfSignIn(), OAuthError::Kind::sessionStartFailed);
    EXPECT_EQ(browser.opened.size(), 6u);
}

TEST_F(BrowserSignInTest, MalformedCallbacksEndInTheirOwnError)
{
    // Each rewrite gets the genuine callback URL and returns the one that is delivered in its
    // place.
    const struct {
        std::function<QUrl(const QUrl&)> rewrite;
        OAuthError::Kind expected;
    } cases[] = {
        {[](const QUrl& url) {
             // Only the state is replaced; the code stays genuine, so the mismatch alone has to
             // stop the sign-in.
             QUrlQuery query(url);
             query.removeAllQueryItems(QStringLiteral("state"));
             query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
             QUrl changed = url;
             changed.setQuery(query);
             return changed;
         },
         OAuthError::Kind::invalidCallbackURL},
        {[](const QUrl& url) {
             // section drops the first query item, which is the code, and keeps the rest:
             // "code=abc&state=xyz" becomes "code&state=xyz", a code without a value.
             QUrl changed = url;
             changed.setQuery(QStringLiteral("code&") + QUrlQuery(url).toString().section(u'&', 1));
             return changed;
         },
         OAuthError::Kind::missingAuthorizationCode},
        {[](const QUrl&) { return QUrl(QStringLiteral("ai.keldraapp.mac://oauth/signed-out")); },
         OAuthError::Kind::missingAuthorizationCode},
        {[](const QUrl& url) {
             // Here the result is "code=&state=xyz". An empty value counts as a code, so the
             // sign-in gets as far as the exchange and fails there.
             QUrl changed = url;
             changed.setQuery(QStringLiteral("code=&") + QUrlQuery(url).toString().section(u'&', 1));
             return changed;
         },
         OAuthError::Kind::tokenExchangeFailed},
    };
    // The empty code has to stay the last case, because the check after the loop reads the latest
    // exchange.
    for (const auto& c : cases) {
        browser.rewriteCallback = c.rewrite;
        EXPECT_EQ(failureOfSignIn(), c.expected);
    }
    const auto lastExchange = server->requests("POST", "/auth/oauth2/token").back();
    EXPECT_NE(lastExchange.body.find("code=&"), std::string::npos) << "an empty code is exchanged as it is";
}

TEST_F(BrowserSignInTest, CancelAndTimeOutEndTheWait)
{
    browser.follows = false;
    // A QCoro task starts running when it is called, so this sign-in is already waiting for its
    // callback when the next lines run.
    auto waiting = oauth->signIn(baseURL, false, false);
    // A URL that is not the program's own is refused and leaves the wait as it is.
    EXPECT_FALSE(oauth->handleCallbackURL(QStringLiteral("https://example.com/?code=1")));
    oauth->cancelSignIn();
    EXPECT_EQ(signInErrorOf([&] { runTask(std::move(waiting)); }), OAuthError::Kind::userCancelled);

    // The browser still does not follow, so the timeout ends the wait; it is reported with the
    // same kind as a cancel.
    oauth->setSignInTimeout(std::chrono::milliseconds(0));
    EXPECT_EQ(failureOfSignIn(), OAuthError::Kind::userCancelled);

    // A callback that arrives when no sign-in waits is taken and changes nothing.
    EXPECT_TRUE(oauth->handleCallbackURL(QStringLiteral("ai.keldraapp.mac://oauth/callback?code=1&state=2")));

    // A newer sign-in replaces a waiting one.
    oauth->setSignInTimeout(OAuthService::defaultSignInTimeout);
    // Starts while the browser does not follow, so it stays open until the second sign-in takes
    // its place. The default timeout must be back by now, as the zero one would end the wait by
    // itself.
    auto first = oauth->signIn(baseURL, false, false);
    browser.follows = true;
    auto second = oauth->signIn(baseURL, false, false);
    EXPECT_EQ(signInErrorOf([&] { runTask(std::move(first)); }), OAuthError::Kind::userCancelled);
    EXPECT_TRUE(runTask(std::move(second)).idToken);
}

TEST_F(BrowserSignInTest, ASignInStillWaitingWhenTheServiceGoesEndsAsCancelled)
{
    browser.follows = false;
    auto waiting = oauth->signIn(baseURL, false, false);
    // Detached before the service is destroyed, so that the browser keeps no reference to it. The
    // waiting task outlives the service and still has to end with an error instead of hanging.
    browser.service = nullptr;
    oauth.reset();
    EXPECT_EQ(signInErrorOf([&] { runTask(std::move(waiting)); }), OAuthError::Kind::userCancelled);
}

TEST(OAuthCallbackTest, RecognisesSignInCallbacks)
{
    // An authorization callback needs the exact scheme, "://oauth" in the written text and a code
    // item, even one without a value. The row with next=://oauth/callback shows that the match is
    // not tied to the host. The signed-out address has to match to its end.
    const struct {
        const char* url;
        bool authorization;
        bool signedOut;
    } cases[] = {
        {"ai.keldraapp.mac://oauth/callback?code=a&state=b", true, false},
        {"ai.keldraapp.mac://oauth/callback?code", true, false},
        {"ai.keldraapp.mac://oauth?code=a", true, false},
        {"ai.keldraapp.mac://oauth/x/callback?code=a", true, false},
        {"ai.keldraapp.mac://other/path?next=://oauth/callback&code=1", true, false},
        {"ai.keldraapp.mac://other/path?code=1", false, false},
        {"ai.keldraapp.mac://oauth/callback?state=b", false, false},
        {"ai.keldraapp.mac://oauth/callback", false, false},
        {"ai.keldraapp.ios://oauth/callback?code=a", false, false},
        {"https://oauth/callback?code=a", false, false},
        {"ai.keldraapp.mac://oauth/signed-out", false, true},
        {"ai.keldraapp.mac://oauth/signed-out/x", false, false},
        {"ai.keldraapp.mac://oauth/complete?provider=google", false, false},
        // Scheme and host as written.
        {"AI.KELDRAAPP.MAC://oauth/callback?code=a", false, false},
        {"ai.keldraapp.mac://OAuth/callback?code=a", false, false},
        {"ai.keldraapp.mac://OAUTH/signed-out", false, false},
        {"AI.keldraapp.mac://oauth/signed-out", false, false},
    };
    for (const auto& c : cases) {
        // Holds the text as written; QUrl would lower the scheme and host, and the rows with
        // capitals would then be accepted.
        const WrittenURL url(QString::fromLatin1(c.url));
        EXPECT_EQ(OAuthService::isAuthorizationCallback(url), c.authorization) << c.url;
        EXPECT_EQ(OAuthService::isSignedOutCallback(url), c.signedOut) << c.url;
    }
}

TEST(OAuthCallbackTest, PKCEValuesAreFreshURLSafeAndS256)
{
    // 43 characters is also the shortest verifier RFC 7636 allows. The fixed pair at the end
    // checks hash and encoding without relying on a value made here.
    const QString verifier = OAuthService::makeCodeVerifier();
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_NE(verifier, OAuthService::makeCodeVerifier());
    EXPECT_EQ(OAuthService::makeState().size(), 22);
    // RFC 7636, appendix B.
    EXPECT_EQ(OAuthService::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

} // namespace
