/*
 * Tests the OAuth token endpoint from both sides: how the service builds its requests and reads
 * the replies, and how the local server refuses bad ones. Replies are either scripted for the next
 * request or given by the server itself, and failures are caught as exception pointers so that one
 * error can be checked for both its message and whether it ends the session. A second fixture adds
 * a coalescer on top of the refresh call, to show that overlapping renewals of one token share a
 * single request and its outcome.
 */
#include "auth/OAuthError.h"
#include "auth/RefreshCoalescer.h"
#include "core/DecodingError.h"
#include "core/ServerEnvironment.h"
#include "platform/URLError.h"
#include "support/ScriptedReply.h"
#include "support/SignInFixture.h"


#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <httplib.h>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

// Returns the exception instead of checking it, so that one request can serve several checks.
// Gives null when run ends normally.
std::exception_ptr caught(const std::function<void()>& run)
{
    try {
        run();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Needs a non-null pointer, as std::rethrow_exception does. An error of another type is recorded
// as a failure and gives an empty message.
QString exchangeMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError& e) {
        EXPECT_EQ(e.kind(), OAuthError::Kind::tokenExchangeFailed);
        return e.message();
    } catch (...) {
        ADD_FAILURE() << "not an OAuthError";
    }
    return {};
}

// Parsing also undoes the percent encoding, so the values compare as plain text. Params is a
// multimap, and find() gives an entry for the name or end().
httplib::Params formOf(const devserver::RecordedRequest& request)
{
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    return form;
}

class TokenEndpointTest : public SignInFixture {
protected:
    OAuthTokenResponse refresh(const QString& refreshToken) { return runTask(oauth->refresh(refreshToken)); }
};

TEST_F(TokenEndpointTest, CodeExchangeAndRefreshGiveTokensTheBackendAccepts)
{
    const TokenStore::Tokens signedIn = signIn(std::nullopt);
    ASSERT_EQ(tokenRequests(), 1);
    const auto exchange = server->requests("POST", "/auth/oauth2/token").front();
    EXPECT_EQ(exchange.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(exchange.header("Origin"), server->baseURL());
    // The app identifies itself by client_id alone, so no Authorization header may be sent.
    EXPECT_EQ(exchange.header("Authorization"), std::nullopt);
    const auto form = formOf(exchange);
    EXPECT_EQ(form.find("grant_type")->second, "authorization_code");
    EXPECT_EQ(form.find("client_id")->second, "keldra.mac");
    EXPECT_EQ(form.find("redirect_uri")->second, "ai.keldraapp.mac://oauth/callback");
    // The shortest code verifier PKCE allows.
    EXPECT_EQ(form.find("code_verifier")->second.size(), 43u);

    const OAuthTokenResponse renewed = refresh(signedIn.refreshToken);
    // Guards the dereferences below: both fields are optional in the reply.
    ASSERT_TRUE(renewed.idToken && renewed.refreshToken);
    EXPECT_EQ(renewed.expiresIn, 3600);
    // Each renewal hands out a new refresh token and spends the old one, so the caller has to
    // store the new one.
    EXPECT_NE(*renewed.refreshToken, signedIn.refreshToken);
    EXPECT_TRUE(server->requests("POST", "/auth/oauth2/token").back().body.find("grant_type=refresh_token")
                != std::string::npos);

    // The spent refresh token is refused: a 400 that ends the session.
    const auto refused = caught([&] { refresh(signedIn.refreshToken); });
    EXPECT_TRUE(exchangeMessage(refused).startsWith(QStringLiteral("HTTP 400: ")));
    EXPECT_TRUE(isRejectedRefresh(refused));
}

TEST_F(TokenEndpointTest, RepliesOtherThan200AreExchangeFailures)
{
    // A scripted reply, the message it must give and whether it ends the session. Only 200 is a
    // success, so even a 201 with a token fails. A body that is not valid UTF-8 reads "Unknown
    // error". The 404 with "gone: 400" is a rejection because its text names 400, while 409
    // "conflict" has no such word. The 500 with "400 invalid" is none, as a failing server says
    // nothing about the token.
    const struct {
        int status;
        std::string body;
        QString message;
        bool rejected;
    } cases[] = {
        {201, R"({"id_token":"x"})", QStringLiteral(R"(HTTP 201: {"id_token":"x"})"), false},
        {400, "\xff\xfe", QStringLiteral("HTTP 400: Unknown error"), true},
        // A status or body naming 400 or 403, or "invalid" in any case; never a failing or busy server.
        {401, "", QStringLiteral("HTTP 401: "), false},
        {403, "no", QStringLiteral("HTTP 403: no"), true},
        {404, "gone: 400", QStringLiteral("HTTP 404: gone: 400"), true},
        {409, "conflict", QStringLiteral("HTTP 409: conflict"), false},
        {404, R"({"error":"invalid_grant"})", QStringLiteral(R"(HTTP 404: {"error":"invalid_grant"})"), true},
        {429, R"({"error":"invalid_grant"})", QStringLiteral(R"(HTTP 429: {"error":"invalid_grant"})"), false},
        {500, "<html>400 invalid</html>", QStringLiteral("HTTP 500: <html>400 invalid</html>"), false},
        {502, "upstream said 403", QStringLiteral("HTTP 502: upstream said 403"), false},
        {422, R"({"error":"INVALID_CLIENT"})", QStringLiteral(R"(HTTP 422: {"error":"INVALID_CLIENT"})"), true},
        {503, "Service Unavailable", QStringLiteral("HTTP 503: Service Unavailable"), false},
    };
    for (const auto& c : cases) {
        // A scripted reply serves one request, so each round sets its own.
        server->failNext("POST", "/auth/oauth2/token", scriptedReply(c.status, c.body));
        const auto error = caught([&] { refresh(QStringLiteral("r")); });
        EXPECT_EQ(exchangeMessage(error), c.message) << c.status;
        EXPECT_EQ(isRejectedRefresh(error), c.rejected) << c.status;
    }
    // No status here: the word "Invalid" in the text is enough. A cancelled sign-in or a time-out
    // must not end the session, as the next two lines check.
    EXPECT_TRUE(isRejectedRefresh(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("Invalid response")))));
    EXPECT_FALSE(isRejectedRefresh(std::make_exception_ptr(OAuthError(OAuthError::Kind::userCancelled))));
    EXPECT_FALSE(isRejectedRefresh(std::make_exception_ptr(URLError(URLError::Code::timedOut))));
}

TEST_F(TokenEndpointTest, A200ReplyDecodesLeniantlyButNotWithWrongTypes)
{
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, "{}"));
    // All fields are optional, so an empty object decodes to an empty response.
    EXPECT_EQ(refresh(QStringLiteral("r")), OAuthTokenResponse{});
    // A field that is present must have the right type: 3600 as a string is an error, not a
    // missing value.
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, R"({"id_token":"i","expires_in":"3600"})"));
    EXPECT_THROW(refresh(QStringLiteral("r")), DecodingError);
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, "not json"));
    EXPECT_THROW(refresh(QStringLiteral("r")), DecodingError);

    // Comes last, since refreshes take their server from this variable and later ones would go to
    // the unreachable address as well.
    qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:9");
    EXPECT_THROW(refresh(QStringLiteral("r")), URLError) << "transport errors pass unchanged";
}

TEST_F(TokenEndpointTest, FormValuesArriveUnchanged)
{
    // Characters with a meaning of their own in a form or a URL. Unescaped, the & would split the
    // value and the + would arrive as a space.
    const QString token = QStringLiteral("a+b&c=d?e#f g%h");
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, "{}"));
    refresh(token);
    const auto form = formOf(server->requests("POST", "/auth/oauth2/token").back());
    EXPECT_EQ(QString::fromStdString(form.find("refresh_token")->second), token);
    // The space becomes %20 and the plus %2B, so the server cannot mistake one for the other.
    EXPECT_EQ(OAuthService::formBody({{QStringLiteral("a"), QStringLiteral("x y+z")}}),
              QStringList{QStringLiteral("a=x%20y%2Bz")});
}

TEST_F(TokenEndpointTest, TheStandInRefusesBadGrants)
{
    const TokenStore::Tokens signedIn = signIn(std::nullopt);
    // Posts past the OAuth service, so that requests the app would never build can be sent too.
    // The result is the status with the "error" field of the JSON body.
    const auto post = [&](const std::string& body) {
        httplib::Client client("127.0.0.1", server->port());
        const auto result = client.Post("/auth/oauth2/token", body, "application/x-www-form-urlencoded");
        return std::make_pair(result->status, nlohmann::json::parse(result->body).value("error", ""));
    };
    // The refresh token is a good one, so the refusal can only come from the client id.
    EXPECT_EQ(post("grant_type=refresh_token&client_id=other&refresh_token=" + signedIn.refreshToken.toStdString()),
              std::make_pair(401, std::string("invalid_client")));
    EXPECT_EQ(post("grant_type=password&client_id=keldra.mac"), std::make_pair(400, std::string("unsupported_grant_type")));
    EXPECT_EQ(post("grant_type=authorization_code&client_id=keldra.mac&code=nope"),
              std::make_pair(400, std::string("invalid_grant")));

    // A code meets the wrong verifier once and is spent.
    browser.follows = false;
    // The call runs as far as opening the browser, which does not follow the address here. The
    // task is kept and awaited at the end.
    auto signingIn = oauth->signIn(baseURL, false, false);
    httplib::Client client("127.0.0.1", server->port());
    // The redirect leads to the app's own URL scheme, so it must not be followed; the code is read
    // from its Location header.
    client.set_follow_location(false);
    const QUrl authorize = browser.opened.back();
    const auto redirect = client.Get((authorize.path() + u'?' + authorize.query(QUrl::FullyEncoded)).toStdString());
    const QUrl callback(QString::fromStdString(redirect->get_header_value("Location")));
    const std::string code = QUrlQuery(callback).queryItemValue(QStringLiteral("code")).toStdString();
    const std::string exchange = "grant_type=authorization_code&client_id=keldra.mac&redirect_uri="
        + httplib::detail::encode_query_param("ai.keldraapp.mac://oauth/callback") + "&code=" + code;
    // The verifier has the right length but does not match the challenge sent with the authorize
    // request, so only that mismatch can cause the refusal.
    EXPECT_EQ(post(exchange + "&code_verifier=" + std::string(43, 'A')), std::make_pair(400, std::string("invalid_grant")));
    // The app now exchanges the same code with the right verifier and must still be refused.
    oauth->handleCallbackURL(callback.toString(QUrl::FullyEncoded));
    EXPECT_THROW(runTask(std::move(signingIn)), OAuthError) << "the code was spent by the failed attempt";
}

TEST_F(TokenEndpointTest, TheStandInChecksTheAuthorizeRequest)
{
    // One good request is the base for all cases, and each case changes a single part of it.
    const QString challenge = OAuthService::codeChallenge(OAuthService::makeCodeVerifier());
    const QUrl good = *OAuthService::authorizeURL(baseURL, challenge, QStringLiteral("s"), false);
    const auto statusOf = [&](const QString& from, const QString& to) {
        httplib::Client client("127.0.0.1", server->port());
        client.set_follow_location(false);
        QString query = good.query(QUrl::FullyEncoded);
        // Empty arguments send the good request as it is.
        if (!from.isEmpty())
            query.replace(from, to);
        return client.Get((good.path() + u'?' + query).toStdString())->status;
    };
    // The unchanged request must redirect, or the 400s below would prove nothing. A replacement
    // that found no match would also show up, as a 302 where 400 is expected.
    EXPECT_EQ(statusOf({}, {}), 302);
    EXPECT_EQ(statusOf(QStringLiteral("client_id=keldra.mac"), QStringLiteral("client_id=x")), 400);
    EXPECT_EQ(statusOf(QStringLiteral("oauth/callback"), QStringLiteral("oauth/callback2")), 400);
    EXPECT_EQ(statusOf(QStringLiteral("response_type=code"), QStringLiteral("response_type=token")), 400);
    EXPECT_EQ(statusOf(QStringLiteral("method=S256"), QStringLiteral("method=plain")), 400);
    EXPECT_EQ(statusOf(QStringLiteral("&state=s"), QStringLiteral("&state=s&login_hint=nobody")), 400);
}

class RefreshCoalescerTest : public TokenEndpointTest {
protected:
    QCoro::Task<OAuthTokenResponse> renew(const QString& refreshToken)
    {
        // The token is copied into the lambda, so the request does not depend on the caller's
        // reference, which may be gone by the time it runs.
        return coalescer.run(refreshToken, [this, refreshToken] { return oauth->refresh(refreshToken); });
    }

    // Renewals share a request only within one coalescer, so a test sends all of its own through
    // this one.
    RefreshCoalescer coalescer;
};

TEST_F(RefreshCoalescerTest, OneRequestPerRefreshTokenAtATime)
{
    const QString first = signIn(std::nullopt).refreshToken;
    const QString second = signIn(std::nullopt).refreshToken;
    // Drops the two sign-in exchanges, so that the count below starts from 0.
    server->clearRequests();

    std::vector<OAuthTokenResponse> replies;
    // All three renewals are started before the first is awaited; otherwise they would not overlap
    // and nothing could be shared. The lambda object lives until runTask has returned, which keeps
    // its captures valid across the waits.
    runTask([&]() -> QCoro::Task<void> {
        auto a = renew(first);
        auto b = renew(first);
        auto c = renew(second);
        // The tasks are walked by pointer because they cannot be copied; awaiting each one moves
        // from it.
        for (auto* task : {&a, &b, &c}) {
            OAuthTokenResponse answer = co_await std::move(*task);
            replies.push_back(std::move(answer));
        }
    }());
    EXPECT_EQ(tokenRequests(), 2) << "the same token once, another token beside it";
    // Both waiters on the first token get the same answer, and the renewal of the second token has
    // its own.
    EXPECT_EQ(replies[0], replies[1]);
    EXPECT_NE(replies[0].idToken, replies[2].idToken);

    // Finished renewals are not reused; a failure reaches every waiter.
    EXPECT_THROW(runTask([&]() -> QCoro::Task<void> {
        // The first token was spent above, so this new request is refused. The failure of a is
        // caught inside, while that of b leaves the coroutine and meets the outer check.
        auto a = renew(first);
        auto b = renew(first);
        EXPECT_THROW(co_await std::move(a), OAuthError);
        co_await std::move(b);
    }()), OAuthError);
    // One more than before: 2 + 1. Had the two waiters each sent their own request, it would be 4.
    EXPECT_EQ(tokenRequests(), 3);
}

} // namespace
