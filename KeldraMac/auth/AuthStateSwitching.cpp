// Switching between accounts, the fall-over after a rejected session, and the refresh of the
// active account's token set while the program runs.

#include "AuthState.h"

#include "core/Detached.h"
#include "core/ServerEnvironment.h"

#include <QTimer>

namespace keldra {

QCoro::Task<bool> AuthState::switchAccount(QString key)
{
    const auto active = accountList_.activeAccount();
    if (isAuthenticated_ && active && active->key == key)
        co_return true;
    if (isSwitchingAccount_ || !canSwitchAccounts_())
        co_return false;
    const auto entry = accountList_.account(key);
    if (!entry)
        co_return false;
    if (entry->needsSignIn) {
        const QUrl url(entry->server, QUrl::StrictMode);
        std::optional<QUrl> server;
        if (url.isValid() && !url.scheme().isEmpty())
            server = url;
        co_return co_await signIn(true, std::move(server));
    }

    setSwitching(true);
    if (isAuthenticated_ && active)
        co_await leaveAccount(*active, false);
    co_await activateAccount(*entry);
    co_await didSignIn();
    beginNewAccountSession();
    setAuthenticated(true);
    startRefreshIfExpiring();
    setSwitching(false);
    co_return true;
}

QCoro::Task<bool> AuthState::switchToAccount(QString userId, std::optional<QString> server)
{
    const auto active = accountList_.activeAccount();
    if (active && isAuthenticated_ && active->userId == userId
        && (!server || server->isEmpty() || normalizedServer(*server) == active->server))
        co_return true;
    const auto entry = accountList_.account(userId, server);
    if (!entry || entry->needsSignIn)
        co_return false;
    co_return co_await switchAccount(entry->key);
}

// One fall-over at a time: the transport and a refresh may both report the same rejection.
QCoro::Task<void> AuthState::handleSessionExpired()
{
    const auto expired = accountList_.activeAccount();
    if (!expired) {
        co_await resetToSignedOut();
        co_return;
    }
    if (!isAuthenticated_ || handlingExpiry_)
        co_return;
    handlingExpiry_ = true;
    co_await leaveAccount(*expired, false);
    try {
        co_await tokenStore_->clear(expired->keychainService);
    } catch (const std::exception&) {
    }
    co_await markNeedsSignIn(expired->key);
    if (const auto next = accountList_.firstUsableAccount(expired->key)) {
        co_await activateAccount(*next);
        co_await didSignIn();
        beginNewAccountSession();
        startRefreshIfExpiring();
    } else {
        setAuthenticated(false);
        setRememberedFirstName(firstName(expired->name));
        setRememberedEmail(expired->email);
    }
    handlingExpiry_ = false;
}

QCoro::Task<void> AuthState::refreshIfExpiring()
{
    if (!isAuthenticated_)
        co_return;
    // Not inside the condition above: g++ 12 miscompiles co_await as an operand of "&&".
    const bool expiring = co_await tokenStore_->isExpiringSoon();
    if (expiring)
        co_await refreshSession();
}

QCoro::Task<void> AuthState::refreshSession()
{
    const Renewal renewal = co_await renewStoredTokens();
    const bool refused
        = renewal.outcome == Renewal::Outcome::missing || renewal.outcome == Renewal::Outcome::rejected;
    if (!refused)
        co_return;
    // Only the session in use ends; an account switched away from meanwhile just needs sign-in.
    if (isActiveService(renewal.service)) {
        co_await handleSessionExpired();
        co_return;
    }
    if (renewal.outcome != Renewal::Outcome::rejected)
        co_return;
    for (const Account& account : accountList_.accounts) {
        if (account.keychainService == renewal.service)
            co_await markNeedsSignIn(account.key);
    }
}

// Runs on the next turn of the event loop, not inside the operation that asked for it.
void AuthState::startRefreshIfExpiring()
{
    ++backgroundTasks_;
    QTimer::singleShot(0, this, [this] {
        detach(
            this, [this](Bound) { return refreshIfExpiring(); }, QStringLiteral("Auth"), [this] { --backgroundTasks_; });
    });
}

} // namespace keldra
