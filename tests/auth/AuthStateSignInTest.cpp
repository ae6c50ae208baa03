/*
 * Runs the sign-in state through complete flows: browser login, token exchange, account list,
 * keychain and account databases, with a local server in place of the backend. The fixture records
 * the handler calls in events and the opened pages in opened, and tests clear these to look at one
 * step alone. A restart is played by closing the database and replacing state with a new one from
 * makeState(), which then has to find everything in storage. Results are therefore checked twice
 * in several tests, in memory and in what was saved.
 */
#include "support/AuthStateFixture.h"
#include "api/models/EmailSearchItem.h"
#include "auth/IDTokenClaims.h"

#include "support/OutputCapture.h"

using namespace keldra;
using namespace keldra::test;

namespace {

class AuthStateSignInTest : public AuthStateFixture {};

// With no stored session the restore has nothing to ask the server, so it must finish loading
// without a request or a handler call.
TEST_F(AuthStateSignInTest, RestoreWithNothingStoredShowsTheLoginScreen)
{
    runTask(state->restore());
    EXPECT_FALSE(state->isLoading());
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(AuthStateSignInTest, SignsInThroughTheBrowserAndStaysSignedInAfterARestart)
{
    OutputCapture output;
    // The session id tells one signed-in period from another: signing in changes it, while
    // restoring a stored account below keeps the id the new state began with.
    const QUuid initialSession = state->accountSession();
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_NE(state->accountSession(), initialSession);
    EXPECT_EQ(events, std::vector<std::string>{"didSignIn"});

    ASSERT_EQ(state->accountList().accounts.size(), 1u);
    const Account account = state->accountList().accounts.front();
    EXPECT_EQ(account.key, baseURL.toString() + QStringLiteral("|demo-user"));
    EXPECT_EQ(state->accountList().activeKey, account.key);
    EXPECT_EQ(account.name, QStringLiteral("Demo User"));
    EXPECT_EQ(account.email, QStringLiteral("demo@keldra.local"));
    EXPECT_TRUE(account.keychainService.startsWith(QLatin1String(Account::servicePrefix)));
    // The shared store has to point at the new account's own service, since later loads without an
    // explicit service depend on it.
    EXPECT_EQ(store->service(), account.keychainService);
    const auto tokens = tokensOf(account);
    ASSERT_TRUE(tokens);
    // Exact equality needs the fixture's clock, which stands still between the exchange and this
    // check.
    EXPECT_EQ(tokens->expiresAt, clock.now() + std::chrono::seconds(3600));
    EXPECT_TRUE(databaseExists(account)) << "the signed-in handler opened the account's database";
    EXPECT_EQ(state->rememberedFirstName(), QStringLiteral("Demo"));
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::subjectKey)), QStringLiteral("demo-user"));
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::cacheAccountKey)), account.key);
    EXPECT_EQ(state->signInButtonTitle(), QStringLiteral("Sign back in as Demo"));

    // The program starts again: the stored session is checked with one refresh and used.
    closeDatabase();
    events.clear();
    // Cleared so that the count below covers the restart alone.
    server->clearRequests();
    state = makeState();
    const QUuid launchSession = state->accountSession();
    runTask(state->restore());
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->accountSession(), launchSession);
    EXPECT_EQ(events, std::vector<std::string>{"didSignIn"});
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_NE(tokensOf(account)->refreshToken, tokens->refreshToken) << "the renewed set was stored";

    // Both secrets were in use during the sign-in and the restore, and neither may appear in the
    // output captured since the test began.
    for (const QString& secret : {tokens->idToken, tokens->refreshToken})
        EXPECT_FALSE(output.lines().join(u'\n').contains(secret));
}

TEST_F(AuthStateSignInTest, AddsASecondAccountAndSignsTheActiveOneInAgainQuietly)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account first = state->accountList().accounts.front();
    const QUuid firstSession = state->accountSession();
    events.clear();
    opened.clear();

    ASSERT_TRUE(signInAs(QLatin1String(secondUser), true));
    // The handlers hear that the old account is leaving, with its data kept, before they hear of
    // the new one.
    EXPECT_EQ(events, (std::vector<std::string>{"willSignOut:demo-user:keep", "didSignIn"}));
    EXPECT_NE(state->accountSession(), firstSession);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().path(), QStringLiteral("/mobile/sign-out")) << "a fresh login signs the web out first";
    // The sign-out page carries the login address in its next parameter, so that value is fully
    // decoded before the prompt is looked for.
    EXPECT_TRUE(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("prompt=login")));
    ASSERT_EQ(state->accountList().accounts.size(), 2u);
    const Account second = *state->accountList().activeAccount();
    EXPECT_EQ(second.userId, QLatin1String(secondUser));
    EXPECT_NE(second.keychainService, first.keychainService);
    EXPECT_TRUE(tokensOf(first)) << "the first account keeps its session";
    EXPECT_TRUE(databaseExists(first)) << "and its data";

    // Signing the active account in again continues its session without the handlers.
    const QUuid secondSession = state->accountSession();
    events.clear();
    ASSERT_TRUE(signInAs(QLatin1String(secondUser)));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(state->accountSession(), secondSession);
    EXPECT_EQ(state->accountList().accounts.size(), 2u);
}

// A view that answers the account list's change with a request, as the program's do, reads the
// token set of the account that just became active; without one the new session ends at once.
TEST_F(AuthStateSignInTest, AnAddedAccountHasItsTokensTheMomentItBecomesActive)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    std::vector<QCoro::Task<std::optional<TokenStore::Tokens>>> reads;
    // The slot runs inside the signal and a QCoro task starts at once, so load() begins at the
    // very moment the list changes. The task is kept and awaited after the sign-in; the empty
    // check limits the test to the first such change.
    QObject::connect(state.get(), &AuthState::accountListChanged, state.get(), [&] {
        const auto active = state->accountList().activeAccount();
        if (reads.empty() && active && active->userId == QLatin1String(secondUser) && store->service() == active->keychainService)
            reads.push_back(store->load());
    });
    ASSERT_TRUE(signInAs(QLatin1String(secondUser), true));
    ASSERT_EQ(reads.size(), 1u);
    const std::optional<TokenStore::Tokens> read = runTask(std::move(reads.front()));
    ASSERT_TRUE(read);
    EXPECT_EQ(idTokenClaim(read->idToken, "sub"), QLatin1String(secondUser));
}

// arrange runs just before the sign-in and sets up one fault; error is the message the state must
// show afterwards.
struct FailureCase {
    const char* name;
    std::function<void()> arrange;
    std::optional<QString> error;
};

// Nothing is stored by a failed sign-in, and the state is as it was.
TEST_F(AuthStateSignInTest, FailedSignInsStoreNothing)
{
    const std::string tokenPath = "/auth/oauth2/token";
    const FailureCase cases[] = {
        {"reply without an ID token",
         [&] {
             // The status is a success, so the failure has to come from the missing ID token and
             // not from the HTTP code.
             server->failNext("POST", tokenPath, devserver::Fault{.status = 200, .body = R"({"refresh_token":"r"})"});
         },
         QLatin1String(AuthState::noAccountMessage)},
        {"ID token without a subject",
         [&] {
             server->failNext("POST", tokenPath,
                              devserver::Fault{.status = 200, .body = tokenReply(R"({"email":"x@y.z"})")});
         },
         QLatin1String(AuthState::noAccountMessage)},
        {"refused exchange",
         [&] {
             server->failNext("POST", tokenPath, devserver::Fault{.status = 400, .body = R"({"error":"invalid_grant"})"});
         },
         QStringLiteral("Token exchange failed: HTTP 400: {\"error\":\"invalid_grant\"}")},
        {"callback with another state",
         [&] {
             // Replaces the state parameter and leaves the rest of the callback as it was, so the
             // mismatch alone must cause the rejection.
             browser.rewriteCallback = [](const QUrl& url) {
                 QUrlQuery query(url);
                 query.removeAllQueryItems(QStringLiteral("state"));
                 query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
                 QUrl forged = url;
                 forged.setQuery(query);
                 return forged;
             };
         },
         QStringLiteral("Invalid callback URL received.")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Hook and flag outlive a case, so both are reset. With the flag set, a sign-in would go
        // through the sign-out page first.
        browser.rewriteCallback = nullptr;
        defaults.setBool(QLatin1String(AuthState::browserSessionStaleKey), false);
        c.arrange();
        EXPECT_FALSE(signInAs(QStringLiteral("demo-user")));
        EXPECT_EQ(state->error(), c.error);
        EXPECT_FALSE(state->isAuthenticated());
        EXPECT_TRUE(state->accountList().accounts.empty());
        // Read back from storage, because an empty list in memory would not show that nothing was
        // saved.
        EXPECT_EQ(runTask(index->load()), AccountList{});
        EXPECT_FALSE(runTask(store->load(QLatin1String(TokenStore::defaultService))));
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(AuthStateSignInTest, CancellingTheBrowserSessionSetsNoMessage)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const AccountList before = state->accountList();
    // The opened page stays unanswered, which keeps the sign-in pending until it is cancelled.
    browserFollows = false;
    auto running = state->signIn(true);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    oauth->cancelSignIn();
    // Cancelling returns false like a failure but leaves no error, and the account that was active
    // stays signed in.
    EXPECT_FALSE(runTask(std::move(running)));
    EXPECT_EQ(state->error(), std::nullopt);
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_EQ(state->accountList(), before);
}

TEST_F(AuthStateSignInTest, AStaleBrowserSessionIsSignedOutFirstOnce)
{
    defaults.setBool(QLatin1String(AuthState::browserSessionStaleKey), true);
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().path(), QStringLiteral("/mobile/sign-out"));
    // A stale session leads through the same sign-out page as a fresh login but does not force the
    // login prompt. The flag is cleared afterwards, so the next sign-in skips the detour.
    EXPECT_FALSE(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded)
                     .contains(QStringLiteral("prompt=login")));
    EXPECT_FALSE(defaults.boolValue(QLatin1String(AuthState::browserSessionStaleKey)));
}

// The launch check ends a session only when the token endpoint refuses it: a server error or no
// network keeps the stored session.
TEST_F(AuthStateSignInTest, LaunchFallsOverOnlyWhenTheRefreshIsRefused)
{
    struct Case {
        const char* name;
        std::optional<devserver::Fault> fault;
        bool unreachable;
        bool fallsOver;
    };
    // The status decides, not the body: the 500 reply contains both "invalid" and "400" and the
    // 429 reply names an error, yet both keep the session. 400 and 403 count as refusals.
    const Case cases[] = {
        {"invalid grant", devserver::Fault{.status = 400, .body = R"({"error":"invalid_grant"})"}, false, true},
        {"forbidden", devserver::Fault{.status = 403, .body = "Forbidden"}, false, true},
        {"server error mentioning invalid", devserver::Fault{.status = 500, .body = "invalid state 400"}, false, false},
        {"rate limited", devserver::Fault{.status = 429, .body = R"({"error":"invalid_request"})"}, false, false},
        {"no network", std::nullopt, true, false},
    };
    const auto [first, second] = twoAccounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeDatabase();
        events.clear();
        AccountList list = state->accountList();
        // Each case starts with the second account active and no account flagged. The list is
        // saved because the new state reads it from storage, not from the old object.
        list.activeKey = second.key;
        for (Account& account : list.accounts)
            account.needsSignIn = false;
        runTask(index->save(list));
        const auto secondTokens = tokensOf(second);
        ASSERT_TRUE(secondTokens);

        // The fault meets the first refresh, that of the active second account. When that is
        // refused, the first account's own refresh must go through.
        if (c.fault)
            server->failNext("POST", "/auth/oauth2/token", *c.fault);
        if (c.unreachable)
            qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:9");
        state = makeState();
        runTask(state->restore());
        // Put back at once, as the sign-in at the end of a case and the next cases need the local
        // server again.
        qputenv("KELDRA_API_BASE_URL", baseURL.toString().toUtf8());

        EXPECT_TRUE(state->isAuthenticated());
        EXPECT_FALSE(state->isLoading());
        // One event in either outcome: a refused account is not announced before the switch to the
        // other one.
        EXPECT_EQ(events, std::vector<std::string>{"didSignIn"});
        const Account active = *state->accountList().activeAccount();
        EXPECT_EQ(active.key, c.fallsOver ? first.key : second.key);
        EXPECT_EQ(state->accountList().account(second.key)->needsSignIn, c.fallsOver);
        EXPECT_EQ(tokensOf(second).has_value(), !c.fallsOver) << "a refused set is removed, any other kept";
        if (c.fallsOver) {
            // A usable second account again for the next case.
            loginHint = QLatin1String(secondUser);
            ASSERT_TRUE(runTask(state->signIn(false)));
        }
    }
}

TEST_F(AuthStateSignInTest, AFlaggedActiveAccountWithoutTokensFailsWithoutARequest)
{
    const auto [first, second] = twoAccounts();
    // Tokens go and the flag is set, so there is nothing to refresh and the restore must move on
    // to the first account without asking the server about this one.
    runTask(store->clear(second.keychainService));
    runTask(state->markNeedsSignIn(second.key));
    closeDatabase();
    server->clearRequests();
    state = makeState();
    runTask(state->restore());
    EXPECT_EQ(state->accountList().activeKey, first.key);
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_EQ(tokenRequests(), 1) << "only the first account's session was checked";
}

TEST_F(AuthStateSignInTest, AdoptsTheSingleAccountTokenSetOfOlderBuilds)
{
    // An older build: one token set under the default service, its database under the user id.
    const OAuthTokenResponse reply = runTask(oauth->signIn(baseURL, false, false));
    const TokenStore::Tokens tokens{.idToken = *reply.idToken, .refreshToken = *reply.refreshToken};
    runTask(store->save(tokens, QLatin1String(TokenStore::defaultService)));
    {
        // Opening creates the folder named after the bare user id; the queue is closed before the
        // state deals with that folder.
        AppDatabase old(QStringLiteral("demo-user"));
        old.dbQueue()->close();
    }
    server->clearRequests();

    runTask(state->restore());
    ASSERT_TRUE(state->isAuthenticated());
    const Account account = *state->accountList().activeAccount();
    // The adopted account stays on the default service, so its tokens need not move; the database
    // does end up in the per-server folder.
    EXPECT_EQ(account.keychainService, QLatin1String(TokenStore::defaultService));
    EXPECT_EQ(account.key, baseURL.toString() + QStringLiteral("|demo-user"));
    EXPECT_EQ(account.name, QStringLiteral("Demo"));
    EXPECT_EQ(account.databaseFolder, QStringLiteral("127.0.0.1_%1/demo-user").arg(baseURL.port()));
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(QStringLiteral("demo-user"))));
    EXPECT_TRUE(databaseExists(account));
    EXPECT_EQ(runTask(index->load()), state->accountList());
}

TEST_F(AuthStateSignInTest, RewritesOlderDatabaseFoldersOnceAtLoad)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    AccountList list = state->accountList();
    const QString modern = list.accounts.front().databaseFolder;
    // Puts the older form, the user id without the server level, into the saved list; the block
    // below creates the matching folder on disk.
    list.accounts.front().databaseFolder = QStringLiteral("demo-user");
    runTask(index->save(list));
    closeDatabase();
    {
        AppDatabase old(QStringLiteral("demo-user"));
        old.dbQueue()->close();
    }

    state = makeState();
    runTask(state->loadAccountIndex());
    EXPECT_EQ(state->accountList().accounts.front().databaseFolder, modern);
    // The new name must be saved too, so that the next load has nothing left to rewrite.
    EXPECT_EQ(runTask(index->load()).accounts.front().databaseFolder, modern);
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(QStringLiteral("demo-user"))))
        << "an older folder is deleted, not moved, at this step";
}

TEST_F(AuthStateSignInTest, ActivationClearsCachesOnlyForAnotherAccount)
{
    const auto [first, second] = twoAccounts();
    // Taken as a baseline because the sign-ins above may already have cleared caches. Activating
    // the second account, which is already the current one, must not add to it; switching to the
    // first adds exactly one.
    const int clears = cleanup->modelCacheClears;
    runTask(state->activateAccount(second));
    EXPECT_EQ(cleanup->modelCacheClears, clears);
    // What the other account read must not show for this one.
    for (const char* key : {stored_recent_emails::key, "emails.capabilities.v1"})
        defaults.setString(QLatin1String(key), QStringLiteral("[]"));
    runTask(state->activateAccount(first));
    EXPECT_EQ(cleanup->modelCacheClears, clears + 1);
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::cacheAccountKey)), first.key);
    for (const char* key : {stored_recent_emails::key, "emails.capabilities.v1"})
        EXPECT_FALSE(defaults.string(QLatin1String(key))) << key;
}

// A keychain that cannot be written ends the sign-in with its message.
TEST_F(AuthStateSignInTest, AKeychainFailureWhileStoringTheTokensIsShown)
{
    // Reads find nothing and removals succeed, so storing the tokens is the one step that can fail
    // here.
    class RefusingKeychain final : public Keychain {
    public:
        QCoro::Task<std::optional<QString>> value(QString, QString) override { co_return std::nullopt; }
        QCoro::Task<void> setValue(QString, QString, QString) override
        {
            // The co_return after it makes this function a coroutine, so the exception is kept in
            // the task and surfaces where the caller awaits it, not at the call.
            throw KeychainError(KeychainError::Code::accessDenied);
            co_return;
        }
        QCoro::Task<void> remove(QString, QString) override { co_return; }
        QCoro::Task<QStringList> services(QString) override { co_return {}; }
    };
    // Has to be replaced before makeState(), so that the new state works with it.
    keychain = std::make_shared<RefusingKeychain>();
    state = makeState();
    EXPECT_FALSE(signInAs(QStringLiteral("demo-user")));
    EXPECT_EQ(state->error(), QStringLiteral("Access to the keyring was denied."));
    EXPECT_FALSE(state->isAuthenticated());
    // Gives the fixture a working keychain and store again once the checks are done.
    keychain = std::make_shared<SecretServiceKeychain>();
    store = std::make_shared<KeychainTokenStore>(keychain, QLatin1String(TokenStore::defaultService), clock);
}

} // namespace
