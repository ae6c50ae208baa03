/*
 * Drives OAuthTokenProvider through expiry, renewal, refusal and account switches, and checks what
 * is left in the token store and how often the end of the session is reported. The first fixture
 * works against a development server whose replies can be scripted, with a clock that the tests
 * advance. A request through the client and a direct validAccessToken() call reach the same
 * provider, store and coalescer, so effects of one show up in the other. The second fixture
 * replaces the server round trip with a renewal held open by the test, which lets an account
 * change or a reset happen between the start of a renewal and its outcome.
 */
#include "api/APIClient.h"
#include "api/APIError.h"
#include "auth/OAuthError.h"
#include "auth/OAuthTokenProvider.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/ScriptedReply.h"
#include "support/SignInFixture.h"


using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;
using devserver::Fault;

namespace {

constexpr char bootstrapPath[] = "/api/private/mobile/bootstrap";

class TokenProviderTest : public SignInFixture {
protected:
    void SetUp() override
    {
        // The objects below are built from inherited members such as the store and the clock, so
        // the base set-up has to come first.
        SignInFixture::SetUp();
        provider = std::make_shared<OAuthTokenProvider>(
            store, oauth,
            [this]() -> QCoro::Task<void> {
                ++authFailures;
                co_return;
            },
            clock, coalescer);
        // The builder and the transport are given the same provider, so a token renewed after a
        // refused request is also the one put on later requests.
        builder = std::make_shared<RequestBuilder>(provider, store);
        client = std::make_unique<APIClient>(std::make_shared<APITransport>(builder, provider), builder);
    }

    // A negative lifetime stores a set that has already expired. The request log is emptied after
    // the sign-in, so a test counts only what follows.
    TokenStore::Tokens signInExpiringIn(std::chrono::seconds lifetime)
    {
        const TokenStore::Tokens tokens = signIn(clock.now() + lifetime);
        server->clearRequests();
        return tokens;
    }

    QString validToken() { return runTask(provider->validAccessToken()); }

    std::optional<APIError::Kind> failureOfValidToken()
    {
        return apiErrorKind([&] { validToken(); });
    }

    // Declared ahead of the provider that is given it, and therefore destroyed after it.
    RefreshCoalescer coalescer;
    std::shared_ptr<OAuthTokenProvider> provider;
    std::shared_ptr<RequestBuilder> builder;
    std::unique_ptr<APIClient> client;
    int authFailures = 0;
};

TEST_F(TokenProviderTest, AHundredRequestsMeetingAnExpiredTokenCauseOneRefresh)
{
    const TokenStore::Tokens expired = signInExpiringIn(-10s);
    std::vector<QCoro::Task<json::Json>> requests;
    // QCoro tasks start running when they are created, so all hundred requests are begun before
    // the first one is awaited below. That overlap is what puts the coalescing to the test.
    for (int i = 0; i < 100; ++i)
        requests.push_back(client->get<json::Json>(QString::fromLatin1(bootstrapPath)));
    int answered = 0;
    runTask([&]() -> QCoro::Task<void> {
        for (auto& request : requests) {
            const json::Json reply = co_await std::move(request);
            answered += reply.at("profile").at("id") == "demo-user";
        }
    }(), 120s);

    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(answered, 100);
    const auto stored = runTask(store->load());
    EXPECT_NE(stored->idToken, expired.idToken);
    // The clock is not advanced here, so the new expiry can be compared exactly.
    EXPECT_EQ(stored->expiresAt, clock.now() + 3600s);
    const auto last = server->requests("GET", bootstrapPath).back();
    // The header must carry the renewed token from the store, which shows that a request that
    // waited for the refresh did not go out with the expired one.
    EXPECT_EQ(last.header("Authorization"), "Bearer " + stored->idToken.toStdString());
}

TEST_F(TokenProviderTest, RefreshesInsideTheMarginOnly)
{
    // With 301 s left the stored token is returned as it is. After the two-second step 299 s are
    // left and a renewal happens, so the margin is pinned to within two seconds.
    const TokenStore::Tokens fresh = signInExpiringIn(301s);
    EXPECT_EQ(validToken(), fresh.idToken);
    EXPECT_EQ(tokenRequests(), 0);

    clock.advance(2s);
    const QString renewed = validToken();
    EXPECT_NE(renewed, fresh.idToken);
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(validToken(), renewed) << "the renewed set lasts an hour";
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(TokenProviderTest, ARenewalKeepsWhatTheReplyLacks)
{
    TokenStore::Tokens tokens = signInExpiringIn(-1s);
    tokens.apiToken = QStringLiteral("api");
    tokens.apiTokenM = QStringLiteral("api-m");
    runTask(store->save(tokens));

    // failNext() replaces the next reply to this path, which may also be a success as here. The
    // body has no refresh token, and its 60 s lifetime is shorter than the renewal margin.
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, R"({"id_token":"id-2","expires_in":60})"));
    EXPECT_EQ(validToken(), QStringLiteral("id-2"));
    // Starting from a copy of the old set makes the comparison cover the fields the reply did not
    // mention.
    TokenStore::Tokens expected = tokens;
    expected.idToken = QStringLiteral("id-2");
    expected.expiresAt = clock.now() + 60s;
    EXPECT_EQ(runTask(store->load()), expected) << "old refresh token and API tokens kept";

    // Without a lifetime nothing is written, so the expiry stored before still decides.
    clock.advance(1h);
    // Both scripted replies are needed: the stored expiry is 59 minutes past, so the second call
    // renews again although the first has just succeeded. With the earlier renewal that makes
    // three token requests.
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, R"({"id_token":"id-3"})"), 2);
    EXPECT_EQ(validToken(), QStringLiteral("id-3"));
    EXPECT_EQ(runTask(store->load())->expiresAt, expected.expiresAt);
    validToken();
    EXPECT_EQ(tokenRequests(), 3);
}

TEST_F(TokenProviderTest, ARefusedRefreshEndsTheSessionOnceUntilReset)
{
    signInExpiringIn(-1s);
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(400, R"({"error":"invalid_grant"})"));
    // One refusal is scripted for three calls. The later two must fail the same way without
    // running the callback again, so the count stays at 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(failureOfValidToken(), APIError::Kind::unauthorized);
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(runTask(store->load()), std::nullopt);

    // The reset lets the next failure be reported again, which is why the count can reach 2 below.
    provider->resetAuthFailure();
    signInExpiringIn(-1s);
    // A 200 status is not enough: without an ID token the reply ends the session just as the
    // refusal did.
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(200, R"({"access_token":"a"})"));
    EXPECT_EQ(failureOfValidToken(), APIError::Kind::unauthorized) << "a reply without ID token";
    EXPECT_EQ(authFailures, 2);
    EXPECT_EQ(runTask(store->load()), std::nullopt);
}

// Ending the session waits for work (the syncs) that may itself be waiting on the refused refresh.
TEST_F(TokenProviderTest, CallersWaitingOnARefusedRefreshHearOfItBeforeTheSessionEnds)
{
    signInExpiringIn(-1s);
    server->failNext("POST", "/auth/oauth2/token", scriptedReply(400, R"({"error":"invalid_grant"})"));
    int answered = 0;
    // Stays empty if the callback never runs, which keeps that case apart from a callback that ran
    // before anyone was answered.
    std::optional<int> answeredWhenEnding;
    // A provider of its own is needed for the different callback. It shares the store and
    // coalescer with the fixture's.
    const auto ending = std::make_shared<OAuthTokenProvider>(
        store, oauth,
        [&]() -> QCoro::Task<void> {
            answeredWhenEnding = answered;
            co_return;
        },
        clock, coalescer);
    const auto caller = [&]() -> QCoro::Task<void> {
        try {
            co_await ending->validAccessToken();
        } catch (const APIError&) {
        }
        ++answered;
    };
    runTask([&]() -> QCoro::Task<void> {
        // Both callers are started before either is awaited, so the second joins the refresh of
        // the first.
        auto first = caller();
        auto second = caller();
        co_await std::move(first);
        co_await std::move(second);
    }());
    // Whichever of the two refreshed ends the session; the other waited and has its answer.
    EXPECT_EQ(answeredWhenEnding, 1);
}

TEST_F(TokenProviderTest, OtherRefreshFailuresKeepTheSession)
{
    const TokenStore::Tokens tokens = signInExpiringIn(-1s);
    for (const char* body : {"<html>500 invalid</html>", "busy"}) {
        // The 429 is a client error like the 400 that ends a session, yet it has to count as
        // temporary, as the 500 does.
        server->failNext("POST", "/auth/oauth2/token", scriptedReply(std::string(body) == "busy" ? 429 : 500, body));
        EXPECT_EQ(failureOfValidToken(), APIError::Kind::networkError) << body;
    }
    // The provider and its service already exist at this point, so the test relies on the address
    // being read when the request is made. A failed connection gives an error with no HTTP status,
    // and its cause is kept as the underlying URLError.
    qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:9");
    try {
        validToken();
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::networkError);
        EXPECT_THROW(std::rethrow_exception(error.underlying()), URLError);
    }
    EXPECT_EQ(authFailures, 0);
    EXPECT_EQ(runTask(store->load()), tokens);
}

TEST_F(TokenProviderTest, AnUnauthorizedReplyRenewsAndResendsOnce)
{
    // An hour is well outside the margin, so the clock gives no cause to renew and only the
    // server's refusal does.
    const TokenStore::Tokens tokens = signInExpiringIn(1h);
    server->revokeToken(tokens.idToken.toStdString());
    const json::Json answer = runTask(client->get<json::Json>(QString::fromLatin1(bootstrapPath)));
    EXPECT_EQ(answer.at("profile").at("id"), "demo-user");
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(server->requests("GET", bootstrapPath).size(), 2u);

    // Refused again after the renewal: the set is deleted and the failure reported once.
    server->failNext("GET", bootstrapPath, scriptedReply(401, "{}"), 2);
    // The first call uses up both scripted refusals, one for the request and one for its resend.
    // The second call then fails with the set already deleted, and the callback must not run
    // again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(runTask(client->get<json::Json>(QString::fromLatin1(bootstrapPath))), APIError);
    }
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(runTask(store->load()), std::nullopt);
}

// A renewal that another caller holds in flight, so the test decides when it ends. The store is
// the in-memory one: its operations finish at once, so the provider has pinned its service and
// joined the renewal by the time validAccessToken() returns its task.
class PinnedRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(store->save(tokens));
        // The coalescer is keyed by the refresh token. The provider's renewal of the same stored
        // set therefore joins this one and takes its outcome from the gate instead of asking the
        // service.
        holder.emplace(coalescer.run(tokens.refreshToken, [gate = held]() -> QCoro::Task<OAuthTokenResponse> {
            co_return co_await gate->wait();
        }));
    }
    void TearDown() override
    {
        // A test that stops early leaves the gate open, so it is settled here to let the waiting
        // coroutines finish. The check avoids settling it twice.
        if (!held->finished())
            held->fail(std::make_exception_ptr(URLError(URLError::Code::cancelled)));
    }

    static OAuthTokenResponse renewal()
    {
        return {QStringLiteral("id-new"), std::nullopt, QStringLiteral("refresh-new"), 3600};
    }

    // Default initialisers run in declaration order, so the clock, service and coalescer must
    // stand above the store and provider that use them.
    TestClock clock;
    const QString service = QStringLiteral("account-a");
    const QString otherService = QStringLiteral("account-b");
    // No expiry is given, and the tests depend on the provider renewing such a set at once.
    const TokenStore::Tokens tokens{.idToken = QStringLiteral("id"), .refreshToken = QStringLiteral("refresh")};
    const TokenStore::Tokens otherTokens{.idToken = QStringLiteral("other"), .refreshToken = QStringLiteral("other-r")};
    std::shared_ptr<KeychainTokenStore> store = KeychainTokenStore::inMemoryStore(service, clock);
    RefreshCoalescer coalescer;
    int authFailures = 0;
    std::shared_ptr<OAuthTokenProvider> provider = std::make_shared<OAuthTokenProvider>(
        store, std::make_shared<OAuthService>(),
        [this]() -> QCoro::Task<void> {
            ++authFailures;
            co_return;
        },
        clock, coalescer);
    std::shared_ptr<SharedResult<OAuthTokenResponse>> held = std::make_shared<SharedResult<OAuthTokenResponse>>();
    std::optional<QCoro::Task<OAuthTokenResponse>> holder;
};

TEST_F(PinnedRefreshTest, ARenewalSavesToTheAccountItStartedFor)
{
    // The call has to precede the switch, because it ties the renewal to account-a. The outcome
    // must then be saved under account-a while account-b is current.
    auto token = provider->validAccessToken();
    runTask(store->setService(otherService));
    runTask(store->save(otherTokens));
    held->succeed(renewal());

    EXPECT_THROW(runTask(std::move(token)), APIError) << "the old account's token is not handed to the new one";
    EXPECT_EQ(runTask(store->load(service))->refreshToken, QStringLiteral("refresh-new")) << "kept for its account";
    EXPECT_EQ(runTask(store->load()), otherTokens);
    EXPECT_EQ(authFailures, 0);
}

TEST_F(PinnedRefreshTest, ARenewalOfASignedOutAccountIsDropped)
{
    auto token = provider->validAccessToken();
    // The account is still the current one here, but its set is gone, and a successful renewal
    // must not bring it back.
    runTask(store->clear());
    held->succeed(renewal());
    EXPECT_THROW(runTask(std::move(token)), APIError);
    EXPECT_EQ(runTask(store->load(service)), std::nullopt) << "nothing written back";
    EXPECT_EQ(authFailures, 0);
}

TEST_F(PinnedRefreshTest, ARefusalAfterASwitchLeavesTheNewAccountAlone)
{
    auto token = provider->validAccessToken();
    runTask(store->setService(otherService));
    runTask(store->save(otherTokens));
    // The same refusal would end the session had the account stayed current. After the switch it
    // removes only the set of account-a and reports nothing.
    held->fail(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("HTTP 400: {}"))));
    EXPECT_THROW(runTask(std::move(token)), APIError);
    EXPECT_EQ(runTask(store->load(service)), std::nullopt) << "the refused set is removed";
    EXPECT_EQ(runTask(store->load()), otherTokens);
    EXPECT_EQ(authFailures, 0);
}

TEST_F(PinnedRefreshTest, AResetDisownsTheRefreshInFlight)
{
    auto token = provider->validAccessToken();
    // The reset comes while the refresh is waiting, so the refusal that follows belongs to an
    // abandoned attempt. It surfaces as a network error rather than as unauthorized.
    provider->resetAuthFailure();
    held->fail(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("HTTP 400: {}"))));
    try {
        runTask(std::move(token));
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::networkError);
    }
    EXPECT_EQ(runTask(store->load()), tokens) << "a cancelled refresh neither clears";
    EXPECT_EQ(authFailures, 0) << "nor reports";
}

} // namespace
