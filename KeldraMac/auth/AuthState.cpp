/*
 * Runs the account session from launch through sign-in and token renewal. restore() first squares
 * the stored token sets with the account index, then activates candidate accounts in turn until
 * one renews its tokens; signIn() gets tokens from the OAuth service and makes their account the
 * active one. Changes to the accounts follow one pattern: copy accountList_, edit the copy, pass
 * it to setAccountList(), then await storeAccountList(). The copy is taken after earlier awaits,
 * because other work on the main thread can change the list during a suspension. activateAccount()
 * also points the token store at the account's own service, and a renewal uses isActiveService()
 * to learn whether its account is still the active one.
 */
#include "AuthState.h"

#include "AccountIndexStore.h"
#include "AccountStorageMigration.h"
#include "IDTokenClaims.h"
#include "OAuthError.h"
#include "OAuthService.h"
#include "RefreshCoalescer.h"
#include "SessionCleanup.h"
#include "TokenRenewal.h"
#include "api/APITransport.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "core/Defaults.h"
#include "core/ServerBaseURLText.h"
#include "core/ServerEnvironment.h"

#include <algorithm>

namespace keldra {

namespace {

// The pointer must not be null: std::rethrow_exception() requires a held exception.
bool isUserCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OAuthError& error) {
        return error.kind() == OAuthError::Kind::userCancelled;
    } catch (...) {
        return false;
    }
}

} // namespace

AuthState::AuthState(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<AccountIndexStore> accountIndex,
                     Services services, QObject* parent)
    : QObject(parent),
      tokenStore_(std::move(tokenStore)),
      oauthService_(services.oauthService ? std::move(services.oauthService) : std::make_shared<OAuthService>()),
      accountIndex_(std::move(accountIndex)),
      cleanup_(services.cleanup ? std::move(services.cleanup) : std::make_shared<ProgramSessionCleanup>()),
      storageMigration_(std::move(services.storageMigration)),
      session_(services.session ? std::move(services.session) : APITransport::sharedSession()),
      defaults_(services.defaults ? *services.defaults : Defaults::shared()),
      clock_(services.clock ? *services.clock : Clock::system()),
      coalescer_(services.coalescer ? *services.coalescer : RefreshCoalescer::shared())
{
    // Filled in here and not in the initializer list, because defaults_ is declared after
    // storageMigration_ and is not yet bound when that member is initialized.
    if (!storageMigration_)
        storageMigration_ = std::make_shared<AccountStorageMigration>(defaults_, nullptr);
    // Loaded at construction so that the login screen has a name and an email before restore() has
    // run.
    setRememberedFirstName(defaults_.string(QLatin1String(firstNameKey)));
    setRememberedEmail(defaults_.string(QLatin1String(emailKey)));
}

AuthState::~AuthState() = default;

std::optional<AuthState::UserProfile> AuthState::displayUser() const
{
    if (currentUser_)
        return currentUser_;
    const auto active = accountList_.activeAccount();
    if (!active)
        return std::nullopt;
    UserProfile profile{.id = active->userId, .email = active->email, .picture = active->picture};
    // The first word is the first name and the rest the last name: "Ada King Lovelace" gives "Ada"
    // and "King Lovelace". A one-word name leaves lastName unset.
    const QStringList words = nameWords(active->name);
    if (!words.isEmpty())
        profile.firstName = words.front();
    if (words.size() > 1)
        profile.lastName = words.mid(1).join(u' ');
    return profile;
}

// Launch restore: the active account first (even when flagged), then every unflagged one in list
// order; each failed candidate is flagged, so each account is tried at most once.
QCoro::Task<void> AuthState::restore()
{
    // Listed before the index is read: a sign-in names its token set in the index before it stores
    // the set, so a set listed here that the index read after names no account was left by work
    // that stopped midway (a sign-in or a removal killed between its two writes).
    const std::optional<QStringList> stored = co_await storedTokenSets();
    // The load stands first in the condition so that it runs even when the listing failed. Nothing
    // is removed after an incomplete index read: the list is then empty, and every stored set
    // would look unnamed.
    if (co_await loadAccountIndex() && stored)
        co_await removeUnnamedTokenSets(*stored);
    if (accountList_.accounts.empty())
        co_await migrateLegacyTokens();
    auto candidate = accountList_.activeAccount();
    if (!candidate)
        candidate = accountList_.firstUsableAccount(QString());
    while (candidate) {
        co_await activateAccount(*candidate);
        // A kept set counts as success too, so a launch without a network connection still opens
        // the account with the tokens it has.
        if (co_await refreshStoredSession()) {
            co_await didSignIn();
            // Set after the sign-in handler has ended, so views that react to the signal find its
            // work finished or its failure logged.
            setAuthenticated(true);
            setLoading(false);
            co_return;
        }
        co_await markNeedsSignIn(candidate->key);
        candidate = accountList_.firstUsableAccount(candidate->key);
    }
    // No candidate was left: isAuthenticated_ stays as it was, and only the loading state ends.
    setLoading(false);
}

QCoro::Task<bool> AuthState::loadAccountIndex()
{
    const std::optional<AccountList> read = co_await accountIndex_->read();
    AccountList list = read.value_or(AccountList{});
    bool rewritten = false;
    for (Account& account : list.accounts) {
        // A slash marks a folder name that needs no change. The other entries get a name derived
        // from server and user ID, set before the migration call because that call is given the
        // entry itself.
        if (account.databaseFolder.contains(u'/'))
            continue;
        account.databaseFolder = Account::databaseFolderFor(account.server, account.userId);
        storageMigration_->migrateAccountStorage(account.userId, account, false);
        rewritten = true;
    }
    setAccountList(std::move(list));
    if (rewritten)
        co_await storeAccountList();
    // Tells an unreadable index (false) from an empty one (true), although both leave an empty
    // list.
    co_return read.has_value();
}

QCoro::Task<std::optional<QStringList>> AuthState::storedTokenSets()
{
    try {
        co_return co_await tokenStore_->services(QLatin1String(Account::servicePrefix));
    } catch (const std::exception&) {
        printLine(lcAuth, QtWarningMsg, QStringLiteral("[Auth] The stored token sets could not be listed"));
    }
    // No value means that the listing failed; an empty list would mean that no sets are stored.
    co_return std::nullopt;
}

QCoro::Task<void> AuthState::removeUnnamedTokenSets(QStringList stored)
{
    for (const QString& service : stored) {
        // Checked anew on each pass, since accountList_ may have changed while the previous set
        // was being cleared.
        const bool named = std::any_of(accountList_.accounts.begin(), accountList_.accounts.end(),
                                       [&](const Account& account) { return account.keychainService == service; });
        if (named)
            continue;
        // Caught per set, so one that cannot be removed does not stop the removal of the rest.
        try {
            co_await tokenStore_->clear(service);
            printLine(lcAuth, QtInfoMsg, QStringLiteral("[Auth] Removed a token set that no account names"));
        } catch (const std::exception&) {
            printLine(lcAuth, QtWarningMsg, QStringLiteral("[Auth] A token set that no account names could not be removed"));
        }
    }
}

QCoro::Task<void> AuthState::migrateLegacyTokens()
{
    const QString legacyService = QLatin1String(TokenStore::defaultService);
    const auto tokens = co_await tokenStore_->load(legacyService);
    if (!tokens)
        co_return;
    // value() takes no service name, so the store must point at the legacy service before the base
    // URL is read.
    co_await tokenStore_->setService(legacyService);
    std::optional<QString> storedServer;
    try {
        storedServer = co_await tokenStore_->value(QStringLiteral("api_base_url"));
    } catch (const std::exception&) {
    }
    const auto server = legacyServer(storedServer);
    const auto subject = idTokenClaim(tokens->idToken, "sub");
    // Without a subject no account can be formed; the index stays unwritten and the legacy tokens
    // stay stored.
    if (!subject || subject->isEmpty())
        co_return;

    Account account = Account::legacy(server.value_or(server_environment::currentBaseURLText()), *subject);
    account.name = rememberedFirstName_ ? rememberedFirstName_ : firstNameFromIDToken(tokens->idToken);
    account.email = rememberedEmail_ ? rememberedEmail_ : idTokenClaim(tokens->idToken, "email");
    // The last argument tells the migration whether the server was read from the stored set or is
    // only the current base URL used as a fallback.
    storageMigration_->migrateAccountStorage(*subject, account, server.has_value());
    AccountList list = accountList_;
    // Making the entry active lets restore(), which calls this before it picks a candidate, try it
    // first.
    list.activeKey = list.upsert(account).key;
    setAccountList(std::move(list));
    co_await storeAccountList();
}

std::optional<QString> AuthState::legacyServer(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    const QString server = normalizedServer(*stored);
    const QUrl url(server, QUrl::StrictMode);
    // Text that parses without a scheme or a host is refused, and migrateLegacyTokens() then falls
    // back to the current base URL.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return server;
}

QCoro::Task<bool> AuthState::refreshStoredSession()
{
    const Renewal renewal = co_await renewStoredTokens();
    co_return renewal.outcome == Renewal::Outcome::renewed || renewal.outcome == Renewal::Outcome::kept;
}

// The set is pinned to the service it was read from: whatever the store points at when the
// exchange returns, the result is saved (or the refused set cleared) there only, and only while
// that service still holds the set that was renewed.
QCoro::Task<AuthState::Renewal> AuthState::renewStoredTokens()
{
    const TokenStore::Pinned pinned = co_await tokenStore_->loadPinned();
    Renewal renewal{Renewal::Outcome::missing, pinned.service};
    if (!pinned.tokens || pinned.tokens->idToken.isEmpty())
        co_return renewal;
    // The refresh token of this copy is what the store is later compared with, to see whether
    // another caller replaced the set during the exchange.
    const TokenStore::Tokens old = *pinned.tokens;

    std::optional<OAuthTokenResponse> reply;
    std::exception_ptr failure;
    try {
        reply = co_await TokenRenewal::run(coalescer_, oauthService_, tokenStore_, pinned.service, old, clock_);
    } catch (...) {
        // Only stored here, because C++ forbids co_await inside a catch handler and the handling
        // below has to await the store.
        failure = std::current_exception();
    }
    if (failure) {
        // Only a refusal by the server ends the session; any other failure leaves the stored set
        // in use.
        if (!isRejectedRefresh(failure)) {
            renewal.outcome = Renewal::Outcome::kept;
            co_return renewal;
        }
        // A set replaced meanwhile was renewed by another caller: the refusal was of a spent token.
        bool replaced = false;
        try {
            // Say token A was refused while another caller stored B: nothing is cleared, the load
            // finds B, and the outcome is kept. If A was still stored it is cleared, and the
            // outcome is rejected; the same holds when the set is already gone.
            if (!co_await tokenStore_->clearIfUnchanged(pinned.service, old.refreshToken))
                replaced = (co_await tokenStore_->load(pinned.service)).has_value();
        } catch (const std::exception&) {
        }
        renewal.outcome = replaced ? Renewal::Outcome::kept : Renewal::Outcome::rejected;
        co_return renewal;
    }

    const TokenStore::Tokens renewed = TokenRenewal::renewedSet(old, *reply, clock_.now());
    // The outcome stays kept when the save fails, when the set was replaced meanwhile, or when
    // another account became active; renewed needs both a save and the active service.
    renewal.outcome = Renewal::Outcome::kept;
    bool saved = false;
    try {
        saved = co_await tokenStore_->saveIfUnchanged(pinned.service, old.refreshToken, renewed);
    } catch (const std::exception&) {
        // A keychain failure is never a refusal of the session: the stored set stays in use.
    }
    // Without the service check, a switch during the exchange would let this token overwrite the
    // remembered name and email of the newly active account.
    if (saved && isActiveService(pinned.service)) {
        renewal.outcome = Renewal::Outcome::renewed;
        rememberFromIDToken(renewed.idToken);
    }
    co_return renewal;
}

QCoro::Task<bool> AuthState::signIn(bool freshLogin, std::optional<QUrl> server)
{
    setError(std::nullopt);
    // An explicit server wins; otherwise a signed-in program stays on its current server, and a
    // signed-out one uses the configured one.
    const QUrl baseURL = server ? *server
        : isAuthenticated_      ? server_environment::currentBaseURL()
                                : server_environment::configuredBaseURL();
    const bool signOutFirst = freshLogin || defaults_.boolValue(QLatin1String(browserSessionStaleKey));
    OAuthTokenResponse reply;
    try {
        reply = co_await oauthService_->signIn(baseURL, freshLogin, signOutFirst);
    } catch (...) {
        reportSignInFailure(std::current_exception());
        co_return false;
    }
    // Removed only after the OAuth step succeeded, so a cancelled or failed attempt leaves the
    // next one signing out of the browser session first.
    defaults_.remove(QLatin1String(browserSessionStaleKey));

    // From the reply alone: an absent ID or refresh token is empty text.
    const TokenStore::Tokens tokens = TokenRenewal::renewedSet(TokenStore::Tokens{}, reply, clock_.now());
    const auto subject = idTokenClaim(tokens.idToken, "sub");
    if (!subject || subject->isEmpty()) {
        setError(QLatin1String(noAccountMessage));
        co_return false;
    }

    // Has to match the form of Account::key, since it is used for the lookup and compared with
    // previous->key: server, a bar, then the subject.
    const QString key = normalizedServer(baseURL.toString()) + u'|' + *subject;
    // A known account keeps its entry, and with it its keychain service. value_or() evaluates its
    // argument either way, so the new UUID is simply dropped in that case.
    Account entry = accountList_.account(key).value_or(
        Account(baseURL.toString(), *subject, QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()));
    entry.needsSignIn = false;
    if (const auto email = idTokenClaim(tokens.idToken, "email"))
        entry.email = email;
    // Filled only when missing, so a name set by updateAccount() survives a later sign-in; email
    // and picture follow the token whenever it carries them.
    if (!entry.name)
        entry.name = displayNameFromIDToken(tokens.idToken);
    if (const auto picture = pictureURLFromIDToken(tokens.idToken))
        entry.picture = picture;

    const auto previous = isAuthenticated_ ? accountList_.activeAccount() : std::nullopt;
    // Signing in again to the active account closes nothing; only a change of account runs the
    // sign-out handler and clears the caches.
    if (previous && previous->key != key)
        co_await leaveAccount(*previous, false);
    AccountList list = accountList_;
    const Account stored = list.upsert(entry);
    setAccountList(std::move(list));
    // The index names the token set before the set is stored: a sign-in stopped between the two
    // leaves an account without tokens, which asks for a sign-in, never tokens no account names.
    co_await storeAccountList();
    // Saved before the account becomes the active one: a request made while it does (a view
    // answering the list's change) would find no tokens and end the new session at once.
    std::exception_ptr saveFailure;
    try {
        co_await tokenStore_->save(tokens, stored.keychainService);
    } catch (...) {
        // Held back so that the account, already named in the index, is still activated before the
        // error is reported.
        saveFailure = std::current_exception();
    }
    co_await activateAccount(stored);
    if (saveFailure) {
        reportSignInFailure(saveFailure);
        co_return false;
    }
    rememberFromIDToken(tokens.idToken);
    // The same account was renewed in place: the handler is not run and accountSession_ keeps its
    // value. isAuthenticated_ is read again because the session may have ended during the awaits.
    if (previous && previous->key == key && isAuthenticated_)
        co_return true;
    co_await didSignIn();
    // The new identifier comes before the authenticated signal, so listeners of that signal
    // already see it.
    beginNewAccountSession();
    setAuthenticated(true);
    co_return true;
}

void AuthState::reportSignInFailure(const std::exception_ptr& failure)
{
    if (!isUserCancellation(failure))
        setError(describe(failure));
}

QCoro::Task<void> AuthState::activateAccount(Account account)
{
    const auto cachedFor = defaults_.string(QLatin1String(cacheAccountKey));
    // The key records whose data the caches hold. It is written after the clearing, so an
    // interrupted clearing is repeated at the next activation; a missing key also clears.
    if (!cachedFor || *cachedFor != account.key) {
        co_await clearAccountCaches();
        defaults_.setString(QLatin1String(cacheAccountKey), account.key);
    }
    co_await tokenStore_->setService(account.keychainService);
    const auto environment = server_environment::fromRawValue(account.server);
    server_environment::setAccountEnvironment(environment);
    // A server that matches no known environment leaves the saved one unchanged.
    if (environment)
        server_environment::save(*environment);

    AccountList list = accountList_;
    list.activeKey = account.key;
    setAccountList(std::move(list));
    co_await storeAccountList();

    // The profile may belong to the previous account; until a new one arrives, displayUser()
    // builds one from the list entry.
    setCurrentUser(std::nullopt);
    // Changes the shown values only. Writing them to the defaults is left to rememberFirstName()
    // and rememberEmail().
    if (const auto first = firstName(account.name))
        setRememberedFirstName(first);
    if (account.email)
        setRememberedEmail(account.email);
}

QCoro::Task<void> AuthState::markNeedsSignIn(QString key)
{
    AccountList list = accountList_;
    const auto entry = std::ranges::find(list.accounts, key, &Account::key);
    // An unknown key changes nothing, and the list is then stored as it was.
    if (entry != list.accounts.end())
        entry->needsSignIn = true;
    setAccountList(std::move(list));
    co_await storeAccountList();
}

QCoro::Task<void> AuthState::leaveAccount(Account account, bool removingData)
{
    // The services close before the caches they may still use are cleared.
    co_await willSignOut(std::move(account), removingData);
    co_await clearAccountCaches();
    setCurrentUser(std::nullopt);
}

QCoro::Task<void> AuthState::storeAccountList()
{
    co_await accountIndex_->save(accountList_);
}

QCoro::Task<void> AuthState::didSignIn()
{
    if (!onDidSignIn_)
        co_return;
    // A failing handler is logged and goes no further, so it cannot undo a sign-in that has
    // already stored its tokens.
    try {
        co_await onDidSignIn_();
    } catch (...) {
        printLine(lcAuth, QtWarningMsg,
                  QStringLiteral("[Auth] Opening the account's services failed: ")
                      + describe(std::current_exception()));
    }
}

QCoro::Task<void> AuthState::willSignOut(std::optional<Account> account, bool removingData)
{
    if (!onWillSignOut_)
        co_return;
    try {
        co_await onWillSignOut_(std::move(account), removingData);
    } catch (...) {
        printLine(lcAuth, QtWarningMsg,
                  QStringLiteral("[Auth] Closing the account's services failed: ")
                      + describe(std::current_exception()));
    }
}

bool AuthState::isActiveService(const QString& service) const
{
    const auto active = accountList_.activeAccount();
    // Both are compared because activateAccount() moves the store's service before the list's
    // active key, so the two can disagree for a moment.
    return active && active->keychainService == service && tokenStore_->service() == service;
}

void AuthState::rememberFromIDToken(QString idToken)
{
    rememberSubject(idTokenClaim(idToken, "sub"));
    rememberFirstName(firstNameFromIDToken(idToken));
    rememberEmail(idTokenClaim(idToken, "email"));
}

void AuthState::setAuthenticated(bool value)
{
    if (std::exchange(isAuthenticated_, value) != value)
        emit isAuthenticatedChanged(value);
}

void AuthState::setLoading(bool value)
{
    if (std::exchange(isLoading_, value) != value)
        emit isLoadingChanged(value);
}

void AuthState::setSwitching(bool value)
{
    if (std::exchange(isSwitchingAccount_, value) != value)
        emit isSwitchingAccountChanged(value);
}

void AuthState::setCurrentUser(std::optional<UserProfile> user)
{
    // The argument has been moved from, so the old value returned by std::exchange() is compared
    // with the member, which is read after the exchange. An equal value emits no signal.
    if (std::exchange(currentUser_, std::move(user)) != currentUser_)
        emit currentUserChanged();
}

void AuthState::setRememberedFirstName(std::optional<QString> name)
{
    if (std::exchange(rememberedFirstName_, std::move(name)) != rememberedFirstName_)
        emit rememberedFirstNameChanged();
}

void AuthState::setRememberedEmail(std::optional<QString> email)
{
    if (std::exchange(rememberedEmail_, std::move(email)) != rememberedEmail_)
        emit rememberedEmailChanged();
}

void AuthState::setError(std::optional<QString> error)
{
    if (std::exchange(error_, std::move(error)) != error_)
        emit errorChanged();
}

void AuthState::setAccountList(AccountList list)
{
    if (std::exchange(accountList_, std::move(list)) != accountList_)
        emit accountListChanged();
}

void AuthState::beginNewAccountSession()
{
    // Drawn anew even when the same account returns, so listeners can tell two sessions of one
    // account apart.
    accountSession_ = QUuid::createUuid();
    emit accountSessionChanged(accountSession_);
}

} // namespace keldra
