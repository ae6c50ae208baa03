// Sign-out of one account or of all, deletion of the user's account, the full reset, and removal
// of one account's local traces.

#include "AuthState.h"

#include "api/catalog/AccountEndpoints.h"
#include "auth/LocalWork.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"
#include "storage/AppDatabase.h"

#include <QCoroTimer>

namespace keldra {

void AuthState::removeSignedOutData(const std::optional<Account>& account)
{
    try {
        if (account)
            AppDatabase::removeDatabase(account->databaseFolder);
        else
            AppDatabase::removeAllDatabases();
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> AuthState::signOut(Account account)
{
    const auto active = accountList_.activeAccount();
    const bool wasActive = isAuthenticated_ && active && active->key == account.key;
    // Chosen before the first suspension: an account added meanwhile is not considered.
    const auto fallOver = accountList_.firstUsableAccount(account.key);
    if (wasActive && !fallOver)
        setLoading(true);
    if (wasActive)
        co_await waitForEditsBeingSent();

    const auto tokens = co_await tokensOf(account);
    const QUrl server = serverURL(account);
    co_await revokeServerSessions(tokens, server);
    co_await clearWebsiteData(server);
    defaults_.setBool(QLatin1String(browserSessionStaleKey), true);

    if (wasActive)
        co_await leaveAccount(account, true);
    co_await discardAccount(account);
    if (!wasActive && accountList_.activeAccount())
        co_return;

    if (!fallOver) {
        co_await clearLocalAppState();
        setAuthenticated(false);
        setCurrentUser(std::nullopt);
        setRememberedFirstName(std::nullopt);
        setRememberedEmail(std::nullopt);
        setError(std::nullopt);
        setLoading(false);
        co_return;
    }
    co_await activateAccount(*fallOver);
    co_await didSignIn();
    beginNewAccountSession();
    setAuthenticated(true);
    startRefreshIfExpiring();
    setLoading(false);
}

// The start sends the account's kept edits through its session: as an account switch waits for
// them, so does the sign-out that ends the session. An update given up or a quit's drain resumes
// every waiter, the sender's lease still open: only its end lets the sign-out go on. A quit
// meanwhile leaves the sign-out waiting; the journal keeps the text for the next start.
QCoro::Task<void> AuthState::waitForEditsBeingSent()
{
    LocalWork& work = LocalWork::shared();
    while (work.activeKinds().contains(LocalWork::Kind::sendingEdits)) {
        std::set<LocalWork::Kind> ignoring(LocalWork::allCases().begin(), LocalWork::allCases().end());
        ignoring.erase(LocalWork::Kind::sendingEdits);
        co_await work.waitUntilQuiescent(std::move(ignoring));
        // Resumed from inside the sender's end, or a release of every waiter: look again once it
        // has returned.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

QCoro::Task<void> AuthState::signOutAll()
{
    const std::vector<Account> entries = accountList_.accounts;
    for (const Account& entry : entries) {
        const auto active = accountList_.activeAccount();
        if (active && active->key == entry.key)
            continue;
        co_await signOut(entry);
    }
    if (const auto active = accountList_.activeAccount())
        co_await signOut(*active);
    else
        co_await resetToSignedOut();
}

QCoro::Task<void> AuthState::deleteAccount(const APIClient& client)
{
    const AccountEndpoints account(client);
    co_await account.deleteAccount();
    if (const auto active = accountList_.activeAccount())
        co_await signOut(*active);
    else
        co_await resetToSignedOut();
}

QCoro::Task<void> AuthState::resetToSignedOut()
{
    setLoading(true);
    server_environment::setAccountEnvironment(std::nullopt);
    co_await willSignOut(std::nullopt, true);
    try {
        co_await tokenStore_->clear();
    } catch (const std::exception&) {
    }
    co_await clearAccountCaches();
    co_await clearLocalAppState();
    setAuthenticated(false);
    setCurrentUser(std::nullopt);
    setRememberedFirstName(std::nullopt);
    setRememberedEmail(std::nullopt);
    setError(std::nullopt);
    setLoading(false);
}

// The folder is removed through the database layer, which deletes only strictly inside the
// databases root whatever the stored folder text says.
QCoro::Task<void> AuthState::discardAccount(Account account)
{
    try {
        co_await tokenStore_->clear(account.keychainService);
    } catch (const std::exception&) {
    }
    try {
        AppDatabase::removeDatabase(account.databaseFolder);
    } catch (const std::exception&) {
    }
    AccountList list = accountList_;
    list.remove(account.key);
    setAccountList(std::move(list));
    if (!accountList_.activeAccount())
        server_environment::setAccountEnvironment(std::nullopt);
    co_await storeAccountList();
}

QCoro::Task<void> AuthState::forgetRememberedAccount()
{
    const auto active = accountList_.activeAccount();
    if (active && !isAuthenticated_) {
        co_await discardAccount(*active);
        if (!accountList_.accounts.empty())
            co_await activateAccount(accountList_.accounts.front());
    } else {
        try {
            co_await tokenStore_->clear();
        } catch (const std::exception&) {
        }
    }
    setAuthenticated(false);
    setCurrentUser(std::nullopt);
    const auto remembered = accountList_.activeAccount();
    setRememberedFirstName(remembered ? firstName(remembered->name) : std::nullopt);
    setRememberedEmail(remembered ? remembered->email : std::nullopt);
    defaults_.remove(QLatin1String(firstNameKey));
    setError(std::nullopt);
}

// Read from the account's own service: the current service is never switched for it.
QCoro::Task<std::optional<TokenStore::Tokens>> AuthState::tokensOf(Account account)
{
    co_return co_await tokenStore_->load(account.keychainService);
}

QUrl AuthState::serverURL(const Account& account) const
{
    const QUrl url(account.server, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
        return url;
    return server_environment::currentBaseURL();
}

} // namespace keldra
