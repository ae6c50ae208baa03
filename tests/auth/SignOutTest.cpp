/*
 * Checks what stays and what goes when an account leaves the device: by signing out of one account
 * or all, by deletion at the server, by the full reset or by forgetting the remembered account.
 * Each test signs in against a local test server, runs one step on the auth state and then looks
 * at the stored tokens, database folders, account list, recorded events and revocation requests.
 * Accounts and tokens are copied before the step, since afterwards the list and the keychain may
 * no longer hold them. Events from the set-up are cleared where a test compares the whole list.
 */
#include "support/AuthStateFixture.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/APITransport.h"
#include "api/RequestBuilder.h"
#include "auth/LocalWork.h"
#include "core/Detached.h"
#include "support/FakeTokenProvider.h"
#include "support/OutputCapture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace keldra;
using namespace keldra::test;

namespace {

class SignOutTest : public AuthStateFixture {
protected:
    // Whether the server still renews with this refresh token.
    bool serverAccepts(const QString& refreshToken)
    {
        // This is a real renewal: when it succeeds, the token is spent, so ask once per token.
        // Only an OAuthError counts as a refusal; any other exception passes out and fails the
        // test.
        try {
            runTask(oauth->refresh(refreshToken));
            return true;
        } catch (const OAuthError&) {
            return false;
        }
    }

    // A third account: the same stand-in under another server name.
    Account thirdAccount()
    {
        // Port and path stay the same, so the host name alone makes this a separate account for
        // the same user.
        QUrl other = baseURL;
        other.setHost(QStringLiteral("localhost"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(signInAs(QStringLiteral("demo-user"), true, other));
        events.clear();
        // The sign-in just made has become the active account.
        return *state->accountList().activeAccount();
    }
};

TEST_F(SignOutTest, SigningOutTheOnlyAccountRemovesEveryTrace)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    // Read now, because the sign-out deletes them and the checks below need both the id token and
    // the refresh token.
    const auto tokens = *tokensOf(account);
    // This count comes back in the "Cleared 2 WebKit cookie record(s)" line.
    cleanup->cookieRecords = 2;
    events.clear();
    // Begins after the sign-in, so the "[Auth] " lines can be compared as an exact list.
    OutputCapture output;

    runTask(state->signOut(account));

    const auto revocation = server->requests("POST", "/api/private/mobile/revoke-sessions");
    ASSERT_EQ(revocation.size(), 1u);
    // The revocation has to carry the account's id token, so it must be sent with tokens read
    // before they are removed.
    EXPECT_EQ(revocation.front().header("Authorization"), "Bearer " + tokens.idToken.toStdString());
    EXPECT_FALSE(serverAccepts(tokens.refreshToken)) << "the server ended the session";
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Auth] ")),
              (QStringList{QStringLiteral("[Auth] Server sessions revoked successfully"),
                           QStringLiteral("[Auth] Cleared 2 WebKit cookie record(s) for 127.0.0.1")}));
    EXPECT_TRUE(defaults.boolValue(QLatin1String(AuthState::browserSessionStaleKey)));
    // No didSignIn follows, as there is no other account to fall over to.
    EXPECT_EQ(events, std::vector<std::string>{"willSignOut:demo-user:remove"});
    EXPECT_FALSE(tokensOf(account));
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(account.databaseFolder)));
    EXPECT_TRUE(state->accountList().accounts.empty());
    // The stored list must be empty as well as the one in memory, or the account would return at
    // the next start.
    EXPECT_EQ(runTask(index->load()), AccountList{});
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->rememberedFirstName(), std::nullopt);
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::firstNameKey)), std::nullopt);
    EXPECT_EQ(state->signInButtonTitle(), QStringLiteral("Continue with Current Account"));
    // The id token must not appear in any captured line, whatever its prefix.
    EXPECT_FALSE(output.lines().join(u'\n').contains(tokens.idToken));
}

// A 2xx or a 401 (the server holds no session any more) is a revocation; anything else is not.
TEST_F(SignOutTest, RevocationIsLoggedAsItHappened)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const auto tokens = tokensOf(*state->accountList().activeAccount());
    const std::string path = "/api/private/mobile/revoke-sessions";
    const QString revoked = QStringLiteral("[Auth] Server sessions revoked successfully");
    const QString failed = QStringLiteral("[Auth] Failed to revoke server sessions: ");
    // The answer to script for the next revocation, if any, the server and tokens to revoke with,
    // and how each expected line begins.
    struct Case {
        std::optional<devserver::Fault> fault;
        QUrl server;
        std::optional<TokenStore::Tokens> tokens;
        QStringList lines;
    };
    // Without a fault the test server gives its own answer. The address on port 9 stands for a
    // server that cannot be reached; the error text after the prefix is left open there. Without
    // tokens there is nothing to revoke, so neither a request nor a line is expected.
    const Case cases[] = {
        {std::nullopt, baseURL, tokens, {revoked}},
        {devserver::Fault{.status = 204, .body = ""}, baseURL, tokens, {revoked}},
        {devserver::Fault{.status = 401, .body = R"({"message":"no"})"}, baseURL, tokens, {revoked}},
        {devserver::Fault{.status = 403, .body = R"({"message":"no"})"}, baseURL, tokens, {failed + "the server answered HTTP 403"}},
        {devserver::Fault{.status = 500, .body = "down"}, baseURL, tokens, {failed + "the server answered HTTP 500"}},
        {std::nullopt, QUrl(QStringLiteral("http://127.0.0.1:9")), tokens, {failed}},
        {std::nullopt, baseURL, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // The trace shows 0 for a case without a scripted status.
        SCOPED_TRACE(c.fault ? c.fault->status.value_or(0) : 0);
        server->clearRequests();
        if (c.fault)
            server->failNext("POST", path, *c.fault);
        OutputCapture output;
        runTask(state->revokeServerSessions(c.tokens, c.server));
        const QStringList lines = output.linesStartingWith(QStringLiteral("[Auth] "));
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
        // The conditional binds last, so this reads as (tokens and same server) ? 1 : 0. The 500
        // case still counts 1, as the request did arrive; the unreachable server and the missing
        // tokens count 0.
        EXPECT_EQ(revocations(), c.tokens && c.server == baseURL ? 1 : 0);
    }
}

// A file that cannot be deleted neither keeps the other one nor the stored keys.
TEST_F(SignOutTest, ClearingTheLocalStateGoesOnPastAFileThatStays)
{
    const struct {
        bool crashLogFails;
        bool pendingLogsFail;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crashLogFails << c.pendingLogsFail);
        // All rounds share one cleanup object, so its counters start again from 0 each time.
        cleanup->crashLogClears = cleanup->pendingLogClears = 0;
        cleanup->crashLogFails = c.crashLogFails;
        cleanup->pendingLogsFail = c.pendingLogsFail;
        // Stored anew in each round, since the round before has removed both keys.
        defaults.setString(QLatin1String(AuthState::firstNameKey), QStringLiteral("Ada"));
        defaults.setBool(QStringLiteral("keldra_diagnostics_enabled"), true);

        runTask(state->clearLocalAppState());
        // A failing clear still counts as one attempt. With crashLogFails set, both counters must
        // reach 1, which shows that the second file was tried after the first had failed.
        EXPECT_EQ(cleanup->crashLogClears, 1);
        EXPECT_EQ(cleanup->pendingLogClears, 1);
        EXPECT_EQ(defaults.string(QLatin1String(AuthState::firstNameKey)), std::nullopt);
        EXPECT_EQ(defaults.optionalBool(QStringLiteral("keldra_diagnostics_enabled")), std::nullopt);
    }
}

TEST_F(SignOutTest, SigningOutAnInactiveAccountLeavesTheSessionAlone)
{
    const auto [first, second] = twoAccounts();
    // The second account is the active one. Its session id is kept to show that signing out the
    // first does not start a new session.
    const QUuid session = state->accountSession();
    runTask(state->signOut(first));
    // No willSignOut event either: it announces the end of the active session, which goes on here.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(state->accountSession(), session);
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_EQ(state->accountList().activeKey, second.key);
    EXPECT_FALSE(tokensOf(first));
    EXPECT_FALSE(databaseExists(first));
    EXPECT_TRUE(tokensOf(second));
}

TEST_F(SignOutTest, SigningOutTheActiveAccountFallsOverToAUsableOne)
{
    const auto [first, second] = twoAccounts();
    const Account third = thirdAccount();
    // Leaves the second as the only usable account, so the fallover has to pass over the first
    // even though it is still in the list.
    runTask(state->markNeedsSignIn(first.key));
    events.clear();

    runTask(state->signOut(third));
    // The order matters: the third account's session ends before the second's begins.
    EXPECT_EQ(events, (std::vector<std::string>{"willSignOut:demo-user:remove", "didSignIn"}));
    EXPECT_EQ(state->accountList().activeKey, second.key);
    EXPECT_TRUE(state->accountList().account(first.key)->needsSignIn);
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_FALSE(state->isLoading());
    // The fallover may leave work running; the test ends only when none is left.
    EXPECT_TRUE(waitUntil([&] { return !state->hasBackgroundWork(); }));
}

// The start sends the account's kept edits through its session: as an account switch does, the
// sign-out that falls over to another account waits until the last is answered.
TEST_F(SignOutTest, FallingOverWaitsForTheKeptEditsBeingSent)
{
    const auto [first, second] = twoAccounts();
    ASSERT_EQ(state->accountList().activeKey, second.key);
    // The edits count as being sent for as long as this pointer lives; resetting it below is what
    // ends them.
    std::shared_ptr<void> sending = LocalWork::held(LocalWork::Kind::sendingEdits);
    bool done = false;
    // Detached, so that the test can go on while the sign-out is held up. The flag is set only
    // after signOut has returned.
    detach([this, second = second, &done]() -> QCoro::Task<void> {
        co_await state->signOut(second);
        done = true;
    }, QStringLiteral("test"));
    // The baseline: neither round trip below may find a further revocation.
    const int revoked = revocations();
    QNetworkAccessManager network;
    // A round trip to the stand-in: a sign-out not waiting has revoked the session by its end.
    const auto roundTrip = [&] {
        // The caller owns the reply that get() returns, so it is held here and deleted after the
        // wait.
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(baseURL.resolved(QUrl(QStringLiteral("/health"))))));
        return waitUntil([&] { return reply->isFinished(); });
    };
    ASSERT_TRUE(roundTrip());
    EXPECT_FALSE(done);
    EXPECT_EQ(revocations(), revoked) << "the session the start sends through stays";
    EXPECT_EQ(state->accountList().activeKey, second.key);

    // An update given up releases every waiter while the edits are still being sent.
    LocalWork::shared().resumeWaiters(false);
    ASSERT_TRUE(roundTrip());
    EXPECT_FALSE(done);
    EXPECT_EQ(revocations(), revoked) << "only the sender's end lets the sign-out go on";
    EXPECT_EQ(state->accountList().activeKey, second.key);

    // Dropping the last reference ends the work. Only now may the sign-out revoke the session,
    // remove the tokens and fall over to the first account.
    sending.reset();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(state->accountList().activeKey, first.key);
    EXPECT_FALSE(tokensOf(second));
}

TEST_F(SignOutTest, SigningOutEveryAccountEndsWithTheActiveOne)
{
    twoAccounts();
    thirdAccount();
    // A copy, because signOutAll empties the list and the folders and tokens are looked up by
    // account afterwards.
    const std::vector<Account> accounts = state->accountList().accounts;
    runTask(state->signOutAll());
    // Three accounts go but only one event is sent, for the active one. The inactive ones leave
    // silently, though each still has its session revoked, which gives the 3 below.
    EXPECT_EQ(events, std::vector<std::string>{"willSignOut:demo-user:remove"});
    EXPECT_EQ(revocations(), 3);
    EXPECT_TRUE(state->accountList().accounts.empty());
    EXPECT_FALSE(state->isAuthenticated());
    for (const Account& account : accounts) {
        EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(account.databaseFolder)));
        EXPECT_FALSE(tokensOf(account));
    }
}

TEST_F(SignOutTest, DeletingTheAccountSignsOutOnlyAfterTheServerAgrees)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    // The client gets its own provider, filled with the current id token, so its requests do not
    // depend on the auth state under test.
    const auto provider = std::make_shared<FakeTokenProvider>(tokensOf(account)->idToken);
    const auto builder = std::make_shared<RequestBuilder>(provider, std::make_shared<FakeTokenStore>(),
                                                          std::chrono::seconds(60));
    const APIClient client(std::make_shared<APITransport>(builder, provider), builder);

    // The fault is used up by the first attempt, so the second deletion below reaches the server's
    // own handler.
    server->failNext("DELETE", "/api/private/user", devserver::Fault{.status = 500, .body = R"({"message":"no"})"});
    EXPECT_THROW(runTask(state->deleteAccount(client)), APIError);
    // After the refused deletion everything must still be in place: session, tokens and list
    // entry.
    EXPECT_TRUE(state->isAuthenticated());
    EXPECT_TRUE(tokensOf(account));
    EXPECT_EQ(state->accountList().accounts.size(), 1u);

    // Read before the second attempt, which removes the tokens when it succeeds.
    const QString refreshToken = tokensOf(account)->refreshToken;
    runTask(state->deleteAccount(client));
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_TRUE(state->accountList().accounts.empty());
    // The refused attempt and the accepted one.
    EXPECT_EQ(server->requests("DELETE", "/api/private/user").size(), 2u);
    EXPECT_FALSE(serverAccepts(refreshToken)) << "the user is gone at the server";
}

TEST_F(SignOutTest, TheFullResetKeepsTheAccountList)
{
    const auto [first, second] = twoAccounts();
    runTask(state->resetToSignedOut());
    // The event names no account, since the reset is not a sign-out of a particular one.
    EXPECT_EQ(events, std::vector<std::string>{"willSignOut:none:remove"});
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->accountList().accounts.size(), 2u);
    // The whole databases folder goes, not just that of the active account, while both list
    // entries stay.
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::databasesRoot()));
    EXPECT_EQ(server_environment::accountEnvironment(), std::nullopt);
}

TEST_F(SignOutTest, ForgettingTheRememberedAccount)
{
    const auto [first, second] = twoAccounts();
    // Two accounts, so two expiries are needed before nobody is signed in.
    runTask(state->handleSessionExpired());
    runTask(state->handleSessionExpired());
    ASSERT_FALSE(state->isAuthenticated());
    // Read before forgetting, so that the check below can tell that another account has taken its
    // place.
    const QString remembered = state->accountList().activeKey.value_or(QString());
    events.clear();

    runTask(state->forgetRememberedAccount());
    // Nobody is signed in, so no sign-out is announced.
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(state->accountList().accounts.size(), 1u);
    EXPECT_NE(state->accountList().activeKey, remembered);
    EXPECT_FALSE(state->isAuthenticated());
    EXPECT_EQ(state->signInButtonTitle(), QStringLiteral("Sign back in as Second"));
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::firstNameKey)), std::nullopt);
    // An email is still stored because one account remains to be offered; only the first name is
    // gone.
    EXPECT_TRUE(defaults.string(QLatin1String(AuthState::emailKey)));

    // The second call takes the last account, and the button returns to its general title.
    runTask(state->forgetRememberedAccount());
    EXPECT_TRUE(state->accountList().accounts.empty());
    EXPECT_EQ(state->signInButtonTitle(), QStringLiteral("Continue with Current Account"));
}

// A database folder in the stored list never leads a removal outside the databases folder.
TEST_F(SignOutTest, AStoredFolderOutsideTheDatabasesRootIsNeverRemoved)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    // Lies outside the databases folder, so it must outlive every sign-out below.
    const QString outside = DatabaseLocation::applicationSupportRoot() + QStringLiteral("/precious");
    QDir().mkpath(outside);
    // Opening for writing creates the file, and the temporary closes it again at the end of the
    // statement.
    QFile(outside + QStringLiteral("/keep")).open(QIODevice::WriteOnly);
    // Three ways out of a folder: one step up and into a neighbour, the same place reached by one
    // step down and two up, and the parent folder itself.
    for (const QString& hostile :
         {QStringLiteral("../precious"), QStringLiteral("x/../../precious"), QStringLiteral("..")}) {
        AccountList list = state->accountList();
        Account planted(baseURL.toString(), QStringLiteral("planted"), QStringLiteral("planted"));
        planted.databaseFolder = hostile;
        list.upsert(planted);
        usedServices.push_back(planted.keychainService);
        // Saved and then restored by a new state, so that the folder name comes from storage as it
        // would at a start.
        runTask(index->save(list));
        closeDatabase();
        state = makeState();
        runTask(state->restore());
        // The planted account has to come through the restore, as the lookup result is
        // dereferenced.
        runTask(state->signOut(*state->accountList().account(planted.key)));
    }
    // One check after the loop is enough: a removal in any round would have taken the file, and
    // nothing creates it again.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
}

} // namespace
