#include "support/AuthStateFixture.h"

#include "auth/LocalWork.h"
#include "codebase/BundledCLIAccounts.h"
#include "auth/OAuthTokenProvider.h"

using namespace keldra;
using namespace keldra::test;

namespace {

class AccountSwitchingTest : public AuthStateFixture {};

TEST_F(AccountSwitchingTest, SwitchesBetweenSignedInAccounts)
{
    const auto [first, second] = twoAccounts();
    const QUuid before = state->accountSession();

    EXPECT_TRUE(runTask(state->switchAccount(second.key))) << "the active account";
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(runTask(state->switchAccount(first.key)));
    EXPECT_EQ(events, (std::vector<std::string>{"willSignOut:demo-user-2:keep", "didSignIn"}));
    EXPECT_NE(state->accountSession(), before);
    EXPECT_EQ(state->accountList().activeKey, first.key);
    EXPECT_EQ(store->service(), first.keychainService);
    EXPECT_EQ(runTask(index->load()).activeKey, first.key);
    EXPECT_FALSE(state->isSwitchingAccount());
    EXPECT_TRUE(waitUntil([&] { return !state->hasBackgroundWork(); }));
    EXPECT_TRUE(tokensOf(second)) << "switching away removes nothing";
    EXPECT_TRUE(databaseExists(second));

    EXPECT_FALSE(runTask(state->switchAccount(QStringLiteral("https://unknown|nobody"))));
}

// The command-line tool acts for the account that is active while signed in, and for none after.
TEST_F(AccountSwitchingTest, TheToolsAccountIsTheActiveOneWhileSignedIn)
{
    EXPECT_EQ(BundledCLIAccounts::currentAccountKey(*state), std::nullopt);
    const auto [first, second] = twoAccounts();
    EXPECT_EQ(BundledCLIAccounts::currentAccountKey(*state), second.key);
    ASSERT_TRUE(runTask(state->switchAccount(first.key)));
    EXPECT_EQ(BundledCLIAccounts::currentAccountKey(*state), first.key);
    runTask(state->signOutAll());
    EXPECT_EQ(BundledCLIAccounts::currentAccountKey(*state), std::nullopt);
}

TEST_F(AccountSwitchingTest, LocalWorkHoldsASwitchBack)
{
    const auto [first, second] = twoAccounts();
    LocalWork work;
    state->setCanSwitchAccounts([&] { return !work.blockingReason(); });
    const QUuid session = state->accountSession();
    const auto lease = work.begin(LocalWork::Kind::recording);

    EXPECT_FALSE(runTask(state->switchAccount(first.key)));
    EXPECT_EQ(state->accountList().activeKey, second.key);
    EXPECT_EQ(state->accountSession(), session);
    EXPECT_TRUE(events.empty());

    work.end(lease);
    EXPECT_TRUE(runTask(state->switchAccount(first.key)));
}

TEST_F(AccountSwitchingTest, ASecondSwitchWhileTheFirstRunsIsRefused)
{
    const auto [first, second] = twoAccounts();
    didSignInGate = std::make_shared<SharedResult<bool>>();
    auto firstSwitch = state->switchAccount(first.key);
    EXPECT_TRUE(state->isSwitchingAccount());
    EXPECT_FALSE(runTask(state->switchAccount(second.key)));
    didSignInGate->succeed(true);
    EXPECT_TRUE(runTask(std::move(firstSwitch)));
    EXPECT_FALSE(state->isSwitchingAccount());
    didSignInGate.reset();
}

TEST_F(AccountSwitchingTest, AnAccountThatNeedsSignInStartsAFreshSignIn)
{
    const auto [first, second] = twoAccounts();
    runTask(state->markNeedsSignIn(first.key));
    browserFollows = false;
    opened.clear();
    auto switching = state->switchAccount(first.key);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front().path(), QStringLiteral("/mobile/sign-out"));
    oauth->cancelSignIn();
    EXPECT_FALSE(runTask(std::move(switching)));
    EXPECT_EQ(state->accountList().activeKey, second.key);
    EXPECT_TRUE(state->isAuthenticated());

    browserFollows = true;
    loginHint = QStringLiteral("demo-user");
    EXPECT_TRUE(runTask(state->switchAccount(first.key)));
    EXPECT_EQ(state->accountList().activeKey, first.key);
    EXPECT_FALSE(state->accountList().activeAccount()->needsSignIn);
}

TEST_F(AccountSwitchingTest, NotificationsBringTheNamedAccountForward)
{
    const auto [first, second] = twoAccounts();
    const QString server = baseURL.toString();
    EXPECT_TRUE(runTask(state->switchToAccount(QLatin1String(secondUser), QString())));
    EXPECT_TRUE(runTask(state->switchToAccount(QLatin1String(secondUser), server + u'/')));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(runTask(state->switchToAccount(QLatin1String(secondUser), QStringLiteral("https://elsewhere"))));
    EXPECT_FALSE(runTask(state->switchToAccount(QStringLiteral("stranger"), std::nullopt)));

    EXPECT_TRUE(runTask(state->switchToAccount(QStringLiteral("demo-user"), server)));
    EXPECT_EQ(state->accountList().activeKey, first.key);

    runTask(state->markNeedsSignIn(second.key));
    EXPECT_FALSE(runTask(state->switchToAccount(QLatin1String(secondUser), std::nullopt)));
}

TEST_F(AccountSwitchingTest, ARejectedSessionFallsOverToAnotherAccount)
{
    const auto [first, second] = twoAccounts();
    const QUuid session = state->accountSession();
    runTask(state->handleSessionExpired());
    EXPECT_EQ(events, (std::vector<std::string>{"willSignOut:demo-user-2:keep", "didSignIn"}));
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_NE(state->accountSession(), session);
    EXPECT_EQ(state->accountList().activeKey, first.key);
    EXPECT_TRUE(state->accountList().account(second.key)->needsSignIn);
    EXPECT_FALSE(tokensOf(second));
    EXPECT_TRUE(waitUntil([&] { return !state->hasBackgroundWork(); }));

    // The last usable account expires: signed out, offering to sign back in as it.
    events.clear();
    runTask(state->handleSessionExpired());
    EXPECT_EQ(events, std::vector<std::string>{"willSignOut:demo-user:keep"});
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_EQ(state->rememberedFirstName(), QStringLiteral("Demo"));
    EXPECT_EQ(state->rememberedEmail(), QStringLiteral("demo@keldra.local"));

    events.clear();
    runTask(state->handleSessionExpired());
    EXPECT_TRUE(events.empty()) << "an expiry while signed out does nothing";
}

TEST_F(AccountSwitchingTest, ExpiryOfAnAccountWithoutProfileForgetsTheRememberedUser)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    AccountList list = state->accountList();
    list.accounts.front().name.reset();
    list.accounts.front().email.reset();
    runTask(index->save(list));
    closeDatabase();
    state = makeState();
    runTask(state->restore());
    ASSERT_TRUE(state->isAuthenticated());
    runTask(state->handleSessionExpired());
    EXPECT_EQ(state->rememberedFirstName(), std::nullopt);
    EXPECT_EQ(state->rememberedEmail(), std::nullopt);
}

TEST_F(AccountSwitchingTest, AnExpiryWithNoAccountResetsToSignedOut)
{
    runTask(state->handleSessionExpired());
    EXPECT_EQ(events, std::vector<std::string>{"willSignOut:none:remove"});
    EXPECT_FALSE(state->isLoading());
}

// While running, only a refusal by the token endpoint ends the session.
TEST_F(AccountSwitchingTest, RefreshWhileRunningEndsTheSessionOnlyWhenRefused)
{
    struct Case {
        const char* name;
        devserver::Fault fault;
        bool ends;
    };
    const Case cases[] = {
        {"server error", devserver::Fault{.status = 502, .body = "<html>invalid gateway 400</html>"}, false},
        {"refused", devserver::Fault{.status = 400, .body = R"({"error":"invalid_grant"})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
        const Account account = *state->accountList().activeAccount();
        const auto before = tokensOf(account);
        events.clear();
        server->failNext("POST", "/auth/oauth2/token", c.fault);
        runTask(state->refreshSession());
        EXPECT_EQ(state->isAuthenticated(), !c.ends);
        EXPECT_EQ(tokensOf(account).has_value(), !c.ends);
        if (!c.ends) {
            EXPECT_EQ(tokensOf(account), before);
        }
    }
}

// The renewed set and the remembered user come from the reply's ID token.
TEST_F(AccountSwitchingTest, ARenewalRemembersTheUserOfItsIDToken)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    server->failNext("POST", "/auth/oauth2/token",
                     devserver::Fault{.status = 200, .body = tokenReply(R"({"sub":"demo-user","given_name":"Dee"})")});
    runTask(state->refreshSession());
    const auto renewed = tokensOf(account);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->refreshToken, QStringLiteral("r"));
    EXPECT_EQ(state->rememberedFirstName(), QStringLiteral("Dee"));
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::firstNameKey)), QStringLiteral("Dee"));
}

// A renewal is saved to the service it was read from, and a refusal that arrives after a switch
// flags its own account without ending the session now in use.
TEST_F(AccountSwitchingTest, ARefreshInFlightDuringASwitchStaysWithItsAccount)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "renewed");
        const auto [first, second] = twoAccounts();
        const auto secondTokens = *tokensOf(second);
        const auto firstTokens = *tokensOf(first);

        // Another caller already renews the second account's token: the refresh joins it.
        SharedResult<OAuthTokenResponse> gate;
        RefreshCoalescer::Operation held = [&gate]() -> QCoro::Task<OAuthTokenResponse> {
            co_return co_await gate.wait();
        };
        auto holder = coalescer.run(secondTokens.refreshToken, held);
        auto refreshing = state->refreshSession();

        ASSERT_TRUE(runTask(state->switchAccount(first.key)));
        events.clear();
        if (refused)
            gate.fail(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("HTTP 400: {}"))));
        else
            gate.succeed(OAuthTokenResponse{.idToken = secondTokens.idToken, .refreshToken = QStringLiteral("rotated")});
        runTask(std::move(refreshing));
        try {
            runTask(std::move(holder));
        } catch (const OAuthError&) {
        }

        EXPECT_EQ(tokensOf(first), firstTokens) << "the account now in use is never overwritten";
        EXPECT_TRUE(state->isAuthenticated());
        EXPECT_EQ(state->accountList().activeKey, first.key);
        EXPECT_TRUE(events.empty());
        if (refused) {
            EXPECT_FALSE(tokensOf(second));
            EXPECT_TRUE(state->accountList().account(second.key)->needsSignIn);
        } else {
            EXPECT_EQ(tokensOf(second)->refreshToken, QStringLiteral("rotated"));
        }
        EXPECT_TRUE(waitUntil([&] { return !state->hasBackgroundWork(); }));
        runTask(state->signOutAll());
    }
}

// A refusal that concerns a token another caller has already replaced does not end the session.
TEST_F(AccountSwitchingTest, ARefusalOfASpentTokenKeepsTheRenewedSession)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    const auto old = *tokensOf(account);
    SharedResult<OAuthTokenResponse> gate;
    RefreshCoalescer::Operation held = [&gate]() -> QCoro::Task<OAuthTokenResponse> {
        co_return co_await gate.wait();
    };
    auto holder = coalescer.run(old.refreshToken, held);
    auto refreshing = state->refreshSession();

    TokenStore::Tokens renewed = old;
    renewed.refreshToken = QStringLiteral("renewed-elsewhere");
    runTask(store->save(renewed, account.keychainService));
    gate.fail(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("HTTP 400: {}"))));
    runTask(std::move(refreshing));
    EXPECT_THROW(runTask(std::move(holder)), OAuthError);

    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_EQ(tokensOf(account), renewed);
    EXPECT_FALSE(state->accountList().activeAccount()->needsSignIn);
}

// The transport's provider, too, takes a set renewed elsewhere over the refusal of its spent token.
TEST_F(AccountSwitchingTest, TheProviderTakesASetRenewedElsewhereOverARefusal)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    const auto old = *tokensOf(account);
    clock.advance(std::chrono::hours(2));
    int failures = 0;
    auto provider = std::make_shared<OAuthTokenProvider>(
        store, oauth,
        [&failures]() -> QCoro::Task<void> {
            ++failures;
            co_return;
        },
        clock, coalescer);
    SharedResult<OAuthTokenResponse> gate;
    RefreshCoalescer::Operation held = [&gate]() -> QCoro::Task<OAuthTokenResponse> {
        co_return co_await gate.wait();
    };
    auto holder = coalescer.run(old.refreshToken, held);

    auto request = provider->validAccessToken();
    // The store serves its callers in order: after two more reads the provider has read the old
    // set and joined the renewal in flight.
    runTask(store->load());
    runTask(store->load());
    TokenStore::Tokens renewed = old;
    renewed.idToken = QStringLiteral("renewed-id");
    renewed.refreshToken = QStringLiteral("renewed-elsewhere");
    runTask(store->save(renewed, account.keychainService));
    gate.fail(std::make_exception_ptr(OAuthError::tokenExchangeFailed(QStringLiteral("HTTP 400: {}"))));

    EXPECT_EQ(runTask(std::move(request)), QStringLiteral("renewed-id"));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(tokensOf(account), renewed);
    EXPECT_THROW(runTask(std::move(holder)), OAuthError);
}

// The transport's provider and the sign-in state share one exchange per refresh token.
TEST_F(AccountSwitchingTest, OneRefreshServesEveryCallerThatMeetsAnExpiredToken)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    clock.advance(std::chrono::hours(2));
    auto provider = std::make_shared<OAuthTokenProvider>(store, oauth, nullptr, clock, coalescer);
    server->clearRequests();

    std::vector<QCoro::Task<QString>> requests;
    for (int i = 0; i < 100; ++i)
        requests.push_back(provider->validAccessToken());
    auto refreshing = state->refreshSession();
    std::set<QString> tokens;
    for (auto& request : requests)
        tokens.insert(runTask(std::move(request)));
    runTask(std::move(refreshing));
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(tokens.size(), 1u);
    EXPECT_TRUE(state->isAuthenticated());
}

} // namespace
