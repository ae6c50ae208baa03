#pragma once

#include "OAuthTokenResponse.h"
#include "core/WrittenURL.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace keldra {

class URLSession;

// Browser sign-in with PKCE, and the token endpoint's two calls (code exchange and refresh).
// Lives on the main thread and serves one sign-in at a time. The system browser opens the
// authorize address; the callback comes back through handleCallbackURL(), handed over by the URL
// handler. An outside browser never reports that it was closed: cancelSignIn() and a long time-out
// end the wait as a cancellation.
class OAuthService : public QObject {
    Q_OBJECT

public:
    // Opens an address in the user's browser; false when it could not be started.
    using OpenBrowser = std::function<bool(const QUrl&)>;

    static constexpr char clientID[] = "keldra.mac";
    static constexpr char redirectURI[] = "ai.keldraapp.mac://oauth/callback";
    static constexpr char scope[] = "openid profile email offline_access";
    static constexpr std::chrono::seconds tokenRequestTimeout{60};
    static constexpr std::chrono::minutes defaultSignInTimeout{15};
    static constexpr std::chrono::milliseconds defaultStartRetryPause{700};
    static constexpr int sessionStartAttempts = 3;

    // The system browser through QDesktopServices.
    static OpenBrowser systemBrowser();

    explicit OAuthService(std::shared_ptr<URLSession> session = nullptr, OpenBrowser openBrowser = systemBrowser(),
                          QObject* parent = nullptr);
    ~OAuthService() override;

    QCoro::Task<OAuthTokenResponse> signIn(QUrl baseURL, bool forceLoginPrompt, bool signOutWebSessionFirst);
    // Gives an address opened by the system to the waiting sign-in; true when it was a sign-in
    // callback and has been taken.
    bool handleCallbackURL(const WrittenURL& url);
    // The sign-in screen's Cancel: the waiting sign-in ends as userCancelled.
    void cancelSignIn();

    QCoro::Task<OAuthTokenResponse> exchangeCode(QString code, QString verifier, QUrl baseURL);
    // Against the current server's base URL, read at the time of the call.
    QCoro::Task<OAuthTokenResponse> refresh(QString refreshToken);
    // One "name=value" text per pair, the value percent-encoded for a form body.
    static QStringList formBody(const std::map<QString, QString>& form);

    static QString makeCodeVerifier();
    static QString codeChallenge(const QString& verifier);
    static QString makeState();
    static std::optional<QUrl> authorizeURL(const QUrl& baseURL, const QString& challenge, const QString& state,
                                            bool forceLoginPrompt);
    static std::optional<QUrl> signOutThenContinueURL(const QUrl& authorizeURL, const QUrl& baseURL);
    // The scheme and the host are compared as written.
    static bool isAuthorizationCallback(const WrittenURL& url);
    static bool isSignedOutCallback(const WrittenURL& url);

    void setSignInTimeout(std::chrono::milliseconds timeout) { signInTimeout_ = timeout; }
    void setStartRetryPause(std::chrono::milliseconds pause) { startRetryPause_ = pause; }

private:
    // The sign-in that waits for its callback address (the continuation).
    struct Pending {
        std::coroutine_handle<> waiting;
        std::variant<std::monostate, QUrl, std::exception_ptr> outcome;
    };
    struct Callback;

    QCoro::Task<QUrl> runASWebAuthSession(QUrl opening);
    void startSession(const QUrl& url, std::shared_ptr<Pending> pending);
    void completeSession(std::optional<QUrl> callbackURL, std::exception_ptr error);
    void resumePending(std::variant<QUrl, std::exception_ptr> outcome);
    void endSession();
    QCoro::Task<OAuthTokenResponse> postToTokenEndpoint(QUrl baseURL, std::map<QString, QString> form);

    std::shared_ptr<URLSession> session_;
    OpenBrowser openBrowser_;
    // The open session: the browser was sent off and this timer ends the wait.
    QPointer<QTimer> currentSession_;
    std::shared_ptr<Pending> pendingContinuation_;
    bool hasResumedPending_ = false;
    std::chrono::milliseconds signInTimeout_ = defaultSignInTimeout;
    std::chrono::milliseconds startRetryPause_ = defaultStartRetryPause;
};

} // namespace keldra
