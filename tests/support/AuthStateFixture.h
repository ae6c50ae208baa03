/*
 * Drives sign-in, sign-out and account switching from a test and records what happened. SetUp
 * wires the OAuth service to a scripted browser, empties the database folder and the keychain, and
 * only then builds the state under test. A sign-in runs from signInAs through the OAuth service
 * into openBrowser, which follows redirects as `loginHint`; the handlers installed by makeState
 * then log to `events` and open or close `database`. The index, token store, defaults, clock and
 * coalescer are shared between the fixture and the state, so a test can inspect or script them
 * directly.
 */
#pragma once

#include "auth/AccountIndexStore.h"
#include "auth/AccountStorageMigration.h"
#include "auth/AuthState.h"
#include "auth/OAuthError.h"
#include "auth/RefreshCoalescer.h"
#include "auth/SessionCleanup.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"
#include "support/SignInFixture.h"

#include <QDir>
#include <QUrlQuery>

#include <set>
#include <stdexcept>
#include <string>

namespace keldra::test {

// Counts what the sign-in state asks other parts of the program to clear.
class RecordingCleanup final : public SessionCleanup {
public:
    QCoro::Task<void> clearModelCache() override
    {
        // The counters rise before a scripted failure is thrown, so a failed call is counted too.
        // As these are coroutines, the exception reaches the caller when it awaits the task.
        ++modelCacheClears;
        co_return;
    }
    void clearURLCacheAndCookies() override { ++urlCacheClears; }
    void clearEmailRecents() override {}
    QCoro::Task<void> clearCrashLog() override
    {
        ++crashLogClears;
        if (crashLogFails)
            throw std::runtime_error("the crash log stays");
        co_return;
    }
    QCoro::Task<void> clearPendingLogs() override
    {
        ++pendingLogClears;
        if (pendingLogsFail)
            throw std::runtime_error("the pending logs stay");
        co_return;
    }
    QCoro::Task<int> removeCookieRecords(QString host) override
    {
        cookieHosts.push_back(host);
        co_return cookieRecords;
    }

    int modelCacheClears = 0;
    int urlCacheClears = 0;
    int crashLogClears = 0;
    int pendingLogClears = 0;
    bool crashLogFails = false;
    bool pendingLogsFail = false;
    int cookieRecords = 0;
    std::vector<QString> cookieHosts;
};

// Gives each owner a folder named by the hex of its UTF-8 bytes, so an owner holding a slash still
// gives a single path component: "a/b" becomes "612f62". The folder exists on return, and an empty
// owner yields the root itself.
class FolderRecordings final : public RecordingsLocation {
public:
    explicit FolderRecordings(QString root) : root_(std::move(root)) {}
    QString recordingsDirectory(const QString& owner) override
    {
        const QString folder = root_ + u'/' + QString::fromLatin1(owner.toUtf8().toHex());
        QDir().mkpath(folder);
        return folder;
    }

private:
    QString root_;
};

// The sign-in state over the real keychain, real account databases and the stand-in backend, with
// the application model's handlers played by the fixture: the signed-in handler opens the active
// account's database, the signed-out handler closes it and, when asked, removes the account data
// as the program does. Each handler call is recorded as an event. The browser follows the sign-in
// server's redirects as the user named by `loginHint`.
class AuthStateFixture : public SignInFixture {
protected:
    static constexpr char secondUser[] = "demo-user-2";

    void SetUp() override
    {
        // The base goes first, since the steps below use what it provides. The keychain is cleared
        // while `state` is still null, so only the index, the default service and the names in
        // `usedServices` are removed.
        SignInFixture::SetUp();
        oauth = std::make_shared<OAuthService>(nullptr, [this](const QUrl& url) { return openBrowser(url); });
        browser.service = oauth.get();
        QDir(DatabaseLocation::databasesRoot()).removeRecursively();
        clearKeychain();
        state = makeState();
    }

    void TearDown() override
    {
        // The database is closed and the keychain cleared while `state` still lists its accounts,
        // because clearKeychain reads their service names from it.
        closeDatabase();
        clearKeychain();
        server_environment::setAccountEnvironment(std::nullopt);
        SignInFixture::TearDown();
    }

    std::unique_ptr<AuthState> makeState()
    {
        // Replaces the fixture's index and store as well, so after a second call tokensOf and
        // clearKeychain work through the newest store.
        index = std::make_shared<AccountIndexStore>(keychain);
        store = std::make_shared<KeychainTokenStore>(keychain, QLatin1String(TokenStore::defaultService), clock);
        auto made = std::make_unique<AuthState>(
            store, index,
            AuthState::Services{.oauthService = oauth,
                                .cleanup = cleanup,
                                .storageMigration = std::make_shared<AccountStorageMigration>(
                                    defaults, std::make_shared<FolderRecordings>(data.path() + "/recordings"),
                                    data.path() + "/support"),
                                .defaults = &defaults,
                                .clock = &clock,
                                .coalescer = &coalescer});
        // The handler uses this pointer rather than `state`, which does not hold the new object
        // until the caller assigns it. The handler is kept by that same object.
        AuthState* raw = made.get();
        made->setOnDidSignIn([this, raw]() -> QCoro::Task<void> {
            events.push_back("didSignIn");
            if (const auto active = raw->accountList().activeAccount())
                database = AppDatabase::open(active->databaseFolder, active->server);
            // With a gate set, the handler stays suspended here, after the event is logged and the
            // database opened, until the test settles the gate.
            if (didSignInGate)
                co_await didSignInGate->wait();
        });
        made->setOnWillSignOut([this](std::optional<Account> account, bool removeData) -> QCoro::Task<void> {
            // An account with userId "u1" whose data is to go gives "willSignOut:u1:remove"; no
            // account and kept data gives "willSignOut:none:keep".
            events.push_back("willSignOut:" + (account ? account->userId.toStdString() : std::string("none")) + ':'
                             + (removeData ? "remove" : "keep"));
            // Closed before the data is removed, so that no open connection remains on files about
            // to be deleted.
            closeDatabase();
            if (removeData)
                AuthState::removeSignedOutData(account);
            co_return;
        });
        return made;
    }

    // Signs in through the browser as the given user; fresh logins go through the sign-out page.
    bool signInAs(const QString& user, bool freshLogin = false, std::optional<QUrl> server = std::nullopt)
    {
        // Set before the task runs, because openBrowser reads it during the sign-in. It stays in
        // force for later sign-ins.
        loginHint = user;
        return runTask(state->signIn(freshLogin, server));
    }

    // Two signed-in accounts, the second active.
    std::pair<Account, Account> twoAccounts()
    {
        EXPECT_TRUE(signInAs(QStringLiteral("demo-user")));
        EXPECT_TRUE(signInAs(QLatin1String(secondUser), true));
        // Drops the events of this preparation, so a test sees only what its own steps cause. The
        // accounts are returned as copies, which stay usable after the state's list changes.
        events.clear();
        return {state->accountList().accounts.at(0), state->accountList().accounts.at(1)};
    }

    std::optional<TokenStore::Tokens> tokensOf(const Account& account)
    {
        return runTask(store->load(account.keychainService));
    }

    bool databaseExists(const Account& account)
    {
        return QFileInfo::exists(DatabaseLocation::filePath(account.databaseFolder));
    }

    void closeDatabase()
    {
        // `database` is shared, so the connection is closed explicitly instead of waiting for the
        // last owner to let go. With nothing open, the call does nothing and may be repeated.
        if (database)
            database->dbQueue()->close();
        database.reset();
    }

    void clearKeychain()
    {
        runTask(keychain->remove(QLatin1String(AccountIndexStore::service), QLatin1String(AccountIndexStore::account)));
        // A set, as several accounts or `usedServices` may name the same service; each is cleared
        // once.
        std::set<QString> services{QLatin1String(TokenStore::defaultService)};
        if (state) {
            for (const Account& account : state->accountList().accounts)
                services.insert(account.keychainService);
        }
        services.insert(usedServices.begin(), usedServices.end());
        for (const QString& name : services)
            runTask(store->clear(name));
    }

    // A token reply whose ID token carries exactly these claims.
    static std::string tokenReply(const std::string& claims)
    {
        // Base64url without padding, as JWT parts require: the claims "{}" become "e30", and the
        // ID token reads "h.e30.s". That alphabet needs no JSON escaping, so the payload can be
        // pasted into the reply as it is.
        const QByteArray payload = QByteArray::fromStdString(claims).toBase64(QByteArray::Base64UrlEncoding
                                                                              | QByteArray::OmitTrailingEquals);
        return R"({"access_token":"a","refresh_token":"r","expires_in":3600,"id_token":"h.)" + payload.toStdString()
            + R"(.s"})";
    }

    int revocations() const
    {
        return int(server->requests("POST", "/api/private/mobile/revoke-sessions").size());
    }

    Defaults defaults{data.path() + QStringLiteral("/defaults.json")};
    std::shared_ptr<RecordingCleanup> cleanup = std::make_shared<RecordingCleanup>();
    RefreshCoalescer coalescer;
    std::shared_ptr<AccountIndexStore> index;
    std::unique_ptr<AuthState> state;
    std::shared_ptr<AppDatabase> database;
    std::vector<std::string> events;
    std::vector<QUrl> opened;
    // Further keychain services to clear. A test adds names here that the state's account list
    // will not hold at the end, such as those of removed accounts.
    std::vector<QString> usedServices;
    QString loginHint = QStringLiteral("demo-user");
    // When false, openBrowser records the address and reports success but follows nothing, as if
    // the user left the page open.
    bool browserFollows = true;
    std::shared_ptr<SharedResult<bool>> didSignInGate;

private:
    // The web sign-out page only continues to its "next" path; the stand-in has no web session.
    bool openBrowser(const QUrl& url)
    {
        // Records the address as requested, before the sign-out step is skipped and the login hint
        // added.
        opened.push_back(url);
        if (!browserFollows)
            return true;
        QUrl authorize = url;
        // "next" is decoded in full so that its own query separators count again:
        // "/mobile/sign-out?next=%2Fa%3Fb%3D1" leads to "/a?b=1" on the same host.
        if (url.path() == u"/mobile/sign-out")
            authorize = url.resolved(QUrl(QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded)));
        // Starts from the existing query, so the authorization parameters are kept and the hint is
        // added after them.
        QUrlQuery query(authorize);
        query.addQueryItem(QStringLiteral("login_hint"), loginHint);
        authorize.setQuery(query);
        browser.follow(authorize);
        return true;
    }
};

} // namespace keldra::test
