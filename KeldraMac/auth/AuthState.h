#pragma once

#include "AccountList.h"
#include "api/TokenStore.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AccountIndexStore;
class AccountStorageMigration;
class Clock;
class Defaults;
class OAuthService;
class RefreshCoalescer;
class SessionCleanup;
class URLSession;

// Whether the program is signed in, which account is active, and what the login screen and the
// account switcher show. Main thread only. Views bind to the properties and their change signals;
// the operations are coroutines that the views start and that never throw, except
// deleteAccount(). The application model installs the switch guard and the two session handlers
// before it awaits restore().
class AuthState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSwitchingAccount READ isSwitchingAccount NOTIFY isSwitchingAccountChanged)
    Q_PROPERTY(QString rememberedFirstName READ rememberedFirstNameText NOTIFY rememberedFirstNameChanged)
    Q_PROPERTY(QString rememberedEmail READ rememberedEmailText NOTIFY rememberedEmailChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString signInButtonTitle READ signInButtonTitle NOTIFY rememberedFirstNameChanged)
    Q_PROPERTY(QUuid accountSession READ accountSession NOTIFY accountSessionChanged)

public:
    // The signed-in user's profile as the backend last delivered it.
    struct UserProfile {
        QString id;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> email;
        std::optional<QString> picture;

        bool operator==(const UserProfile&) const = default;
    };

    // User-defaults keys of the sign-in state.
    static constexpr char browserSessionStaleKey[] = "auth.browserSessionStale";
    static constexpr char cacheAccountKey[] = "keldra.cache_account_key";
    static constexpr char firstNameKey[] = "keldra.last_signed_in_first_name";
    static constexpr char emailKey[] = "keldra.last_signed_in_email";
    static constexpr char subjectKey[] = "keldra.last_signed_in_sub";
    static constexpr char noAccountMessage[] = "Sign-in did not return an account. Please try again.";

    using SignInHandler = std::function<QCoro::Task<void>()>;
    // The leaving account (none: every account) and whether its local data is to be removed.
    using SignOutHandler = std::function<QCoro::Task<void>(std::optional<Account>, bool)>;
    using SwitchGuard = std::function<bool()>;

    // What a sign-out handler removes when asked to: the leaving account's database, or every
    // account's when none is named. Never throws: the sign-out completes even when a folder cannot
    // be removed.
    static void removeSignedOutData(const std::optional<Account>& account);

    // The services the sign-in state uses beside its two stores; empty ones get the program's.
    struct Services {
        std::shared_ptr<OAuthService> oauthService;
        std::shared_ptr<SessionCleanup> cleanup;
        std::shared_ptr<AccountStorageMigration> storageMigration;
        // Session revocation goes straight through it: no client headers, refresh or retry.
        std::shared_ptr<URLSession> session;
        Defaults* defaults = nullptr;
        const Clock* clock = nullptr;
        RefreshCoalescer* coalescer = nullptr;
    };

    AuthState(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<AccountIndexStore> accountIndex,
              Services services, QObject* parent = nullptr);
    ~AuthState() override;

    // Observable state.
    bool isAuthenticated() const { return isAuthenticated_; }
    bool isLoading() const { return isLoading_; }
    bool isSwitchingAccount() const { return isSwitchingAccount_; }
    const std::optional<UserProfile>& currentUser() const { return currentUser_; }
    const std::optional<QString>& rememberedFirstName() const { return rememberedFirstName_; }
    const std::optional<QString>& rememberedEmail() const { return rememberedEmail_; }
    const std::optional<QString>& error() const { return error_; }
    const AccountList& accountList() const { return accountList_; }
    QUuid accountSession() const { return accountSession_; }
    // currentUser, else a profile made from the active account, else none.
    std::optional<UserProfile> displayUser() const;
    // "Sign back in as <first name>", or "Continue with Current Account" without one.
    QString signInButtonTitle() const;

    QString rememberedFirstNameText() const { return rememberedFirstName_.value_or(QString()); }
    QString rememberedEmailText() const { return rememberedEmail_.value_or(QString()); }
    QString errorText() const { return error_.value_or(QString()); }

    TokenStore& tokenStore() const { return *tokenStore_; }
    OAuthService& oauthService() const { return *oauthService_; }

    void setCanSwitchAccounts(SwitchGuard guard) { canSwitchAccounts_ = std::move(guard); }
    void setOnDidSignIn(SignInHandler handler) { onDidSignIn_ = std::move(handler); }
    void setOnWillSignOut(SignOutHandler handler) { onWillSignOut_ = std::move(handler); }
    bool canSwitchAccounts() const { return canSwitchAccounts_(); }

    // Launch, sign-in and activation.
    QCoro::Task<void> restore();
    QCoro::Task<bool> signIn(bool freshLogin, std::optional<QUrl> server = std::nullopt);
    QCoro::Task<void> activateAccount(Account account);
    QCoro::Task<void> markNeedsSignIn(QString key);
    QCoro::Task<void> leaveAccount(Account account, bool removingData);
    // True when the index was read in full (a missing one is an empty list).
    QCoro::Task<bool> loadAccountIndex();
    // The services of the sign-in's token sets in the keychain, listed before the index is read.
    QCoro::Task<std::optional<QStringList>> storedTokenSets();
    // Removes the listed token sets that no account of the list names.
    QCoro::Task<void> removeUnnamedTokenSets(QStringList stored);
    QCoro::Task<void> migrateLegacyTokens();
    QCoro::Task<bool> refreshStoredSession();
    // The stored base URL of the single-account set, normalized, when it is a URL.
    static std::optional<QString> legacyServer(const std::optional<QString>& stored);

    // Switching, expiry and the refresh while running.
    QCoro::Task<bool> switchAccount(QString key);
    QCoro::Task<bool> switchToAccount(QString userId, std::optional<QString> server);
    QCoro::Task<void> handleSessionExpired();
    QCoro::Task<void> refreshIfExpiring();
    QCoro::Task<void> refreshSession();
    // Whether a refresh started in the background after a switch is still running.
    bool hasBackgroundWork() const { return backgroundTasks_ > 0; }

    // The remembered user and the claims of an ID token.
    static std::optional<QString> firstName(const std::optional<QString>& name);
    static std::optional<QString> firstNameFromIDToken(const QString& idToken);
    static std::optional<QString> displayNameFromIDToken(const QString& idToken);
    static std::optional<QString> pictureURLFromIDToken(const QString& idToken);
    void rememberFirstName(const std::optional<QString>& name);
    void rememberEmail(std::optional<QString> email);
    void rememberSubject(const std::optional<QString>& subject);
    QCoro::Task<void> updateAccount(UserProfile profile);

    // Building blocks of sign-out.
    QCoro::Task<void> clearAccountCaches();
    QCoro::Task<void> clearLocalAppState();
    QCoro::Task<void> revokeServerSessions(std::optional<TokenStore::Tokens> tokens, QUrl server);
    QCoro::Task<void> clearWebsiteData(QUrl server);

    // Sign-out and account removal.
    QCoro::Task<void> signOut(Account account);
    QCoro::Task<void> signOutAll();
    // Throws the server's refusal; nothing local changes then.
    QCoro::Task<void> deleteAccount(const APIClient& client);
    QCoro::Task<void> resetToSignedOut();
    QCoro::Task<void> discardAccount(Account account);
    QCoro::Task<void> forgetRememberedAccount();

signals:
    void isAuthenticatedChanged(bool isAuthenticated);
    void isLoadingChanged(bool isLoading);
    void isSwitchingAccountChanged(bool isSwitchingAccount);
    void currentUserChanged();
    void rememberedFirstNameChanged();
    void rememberedEmailChanged();
    void errorChanged();
    void accountListChanged();
    void accountSessionChanged(QUuid accountSession);

private:
    // How a renewal of the token set of one keychain service ended.
    struct Renewal {
        enum class Outcome { renewed, missing, rejected, kept };
        Outcome outcome;
        QString service;
    };

    void setAuthenticated(bool value);
    void setLoading(bool value);
    void setSwitching(bool value);
    void setCurrentUser(std::optional<UserProfile> user);
    void setRememberedFirstName(std::optional<QString> name);
    void setRememberedEmail(std::optional<QString> email);
    void setError(std::optional<QString> error);
    void setAccountList(AccountList list);
    void beginNewAccountSession();
    QCoro::Task<void> storeAccountList();
    QCoro::Task<void> didSignIn();
    QCoro::Task<void> willSignOut(std::optional<Account> account, bool removingData);
    QCoro::Task<void> waitForEditsBeingSent();
    QCoro::Task<Renewal> renewStoredTokens();
    void reportSignInFailure(const std::exception_ptr& failure);
    void rememberFromIDToken(QString idToken);
    void startRefreshIfExpiring();
    bool isActiveService(const QString& service) const;
    QCoro::Task<std::optional<TokenStore::Tokens>> tokensOf(Account account);
    QUrl serverURL(const Account& account) const;
    // The words of a name, split at runs of white space.
    static QStringList nameWords(const std::optional<QString>& name);

    bool isAuthenticated_ = false;
    bool isLoading_ = true;
    std::optional<UserProfile> currentUser_;
    std::optional<QString> rememberedFirstName_;
    std::optional<QString> rememberedEmail_;
    std::optional<QString> error_;
    AccountList accountList_;
    QUuid accountSession_ = QUuid::createUuid();
    bool isSwitchingAccount_ = false;
    SwitchGuard canSwitchAccounts_ = [] { return true; };
    std::shared_ptr<TokenStore> tokenStore_;
    std::shared_ptr<OAuthService> oauthService_;
    std::shared_ptr<AccountIndexStore> accountIndex_;
    SignInHandler onDidSignIn_;
    SignOutHandler onWillSignOut_;

    std::shared_ptr<SessionCleanup> cleanup_;
    std::shared_ptr<AccountStorageMigration> storageMigration_;
    std::shared_ptr<URLSession> session_;
    Defaults& defaults_;
    const Clock& clock_;
    RefreshCoalescer& coalescer_;
    int backgroundTasks_ = 0;
    bool handlingExpiry_ = false;
};

} // namespace keldra
