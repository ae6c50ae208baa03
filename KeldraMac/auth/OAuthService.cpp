/*
 * Runs a browser sign-in as one coroutine and posts its code, or a refresh token, to the token
 * endpoint. signIn() builds the authorize address and suspends in runASWebAuthSession(), where
 * startSession() starts a timer and opens the browser. The callback address, a cancel, the
 * time-out or the destructor then reaches resumePending(), which stores the outcome in the shared
 * Pending and resumes the coroutine on the spot. signIn() checks the returned state before
 * exchangeCode() sends the code with the verifier it kept. Both token calls end in
 * postToTokenEndpoint(), whose error text isRejectedRefresh() later reads.
 */
#include "OAuthService.h"

#include "OAuthError.h"
#include "api/APITransport.h"
#include "core/JsonCoder.h"
#include "core/ServerEnvironment.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <vector>

namespace keldra {

namespace {

using QueryItems = std::vector<std::pair<QString, std::optional<QString>>>;

// A form or query value: the query characters less "&", "=", "+", "?" and "#" stay as they are.
QByteArray encodeValue(const QString& value)
{
    // Letters, digits and "-._~" also stay, while "%" is encoded, so text that is already encoded
    // gets a second layer: "a b" becomes "a%20b", and "a%20b" becomes "a%2520b".
    return QUrl::toPercentEncoding(value, "!$'()*,;:@/");
}

QString base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomBase64URL(qsizetype count)
{
    // The bytes may start uninitialized because generate() overwrites each of them from the
    // system's random source.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return base64URL(bytes);
}

// The base URL with a path appended below its own path.
std::optional<QUrl> appendingPath(const QUrl& baseURL, const QString& path)
{
    if (!baseURL.isValid() || baseURL.scheme().isEmpty() || baseURL.host().isEmpty())
        return std::nullopt;
    QUrl url = baseURL;
    // Trailing slashes go first, since the added path brings its own: "/api/" plus
    // "/auth/oauth2/token" gives "/api/auth/oauth2/token". The path is handled in encoded form so
    // that setPath() in strict mode does not reinterpret it.
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The query's items as written, "+" left alone; no value at all when the address has no query.
std::optional<QueryItems> queryItems(const QUrl& url)
{
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    QueryItems items;
    for (const QString& part : url.query(QUrl::FullyEncoded).split(u'&')) {
        // Only the first "=" separates, so "code=a=b" gives the value "a=b". An item without "="
        // has no value, which differs from the empty value of "code=". Splitting comes before
        // decoding, so an encoded "&" or "=" stays inside its value.
        const qsizetype equals = part.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
        if (equals < 0)
            items.emplace_back(name, std::nullopt);
        else
            items.emplace_back(name, QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8()));
    }
    return items;
}

// With duplicate names the first one counts. The pointer refers into `items` and is good only as
// long as that list lives unchanged.
const std::pair<QString, std::optional<QString>>* firstItem(const QueryItems& items, const QString& name)
{
    for (const auto& item : items) {
        if (item.first == name)
            return &item;
    }
    return nullptr;
}

bool isSessionStartFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError& e) {
        return e.kind() == OAuthError::Kind::sessionStartFailed;
    } catch (...) {
        return false;
    }
}

std::exception_ptr oauthError(OAuthError::Kind kind)
{
    return std::make_exception_ptr(OAuthError(kind));
}

} // namespace

// Suspends the sign-in until its attempt is decided; the session starts once it waits.
struct OAuthService::Callback {
    OAuthService* service;
    QUrl opening;
    std::shared_ptr<Pending> pending;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        // The handle must be stored before the session starts: when the browser cannot be opened,
        // startSession() resumes the coroutine before it returns.
        pending->waiting = waiting;
        service->startSession(opening, pending);
    }
    QUrl await_resume() const
    {
        // resumePending() fills the outcome before resuming, so here it holds either an error or
        // an address, never the initial empty state.
        if (const auto* error = std::get_if<std::exception_ptr>(&pending->outcome))
            std::rethrow_exception(*error);
        return std::get<QUrl>(pending->outcome);
    }
};

OAuthService::OpenBrowser OAuthService::systemBrowser()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

OAuthService::OAuthService(std::shared_ptr<URLSession> session, OpenBrowser openBrowser, QObject* parent)
    : QObject(parent), session_(session ? std::move(session) : APITransport::sharedSession()),
      openBrowser_(std::move(openBrowser))
{
}

// The waiting coroutine is resumed inside the destructor, while the members still exist. As the
// outcome is userCancelled and not a start failure, it leaves the retry loop without using the
// service.
OAuthService::~OAuthService()
{
    endSession();
    resumePending(oauthError(OAuthError::Kind::userCancelled));
}

QString OAuthService::makeCodeVerifier()
{
    // 32 random bytes give 43 characters without padding, the shortest verifier PKCE allows.
    return randomBase64URL(32);
}

QString OAuthService::codeChallenge(const QString& verifier)
{
    // The hash is taken over the verifier's text, not over the random bytes behind it, because the
    // text is what exchangeCode() sends for the server to hash again.
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString OAuthService::makeState()
{
    return randomBase64URL(16);
}

std::optional<QUrl> OAuthService::authorizeURL(const QUrl& baseURL, const QString& challenge, const QString& state,
                                               bool forceLoginPrompt)
{
    auto url = appendingPath(baseURL, QStringLiteral("/auth/oauth2/authorize"));
    if (!url)
        return std::nullopt;
    std::vector<std::pair<const char*, QString>> items{
        {"client_id", QString::fromLatin1(clientID)},
        {"response_type", QStringLiteral("code")},
        {"redirect_uri", QString::fromLatin1(redirectURI)},
        {"scope", QString::fromLatin1(scope)},
        {"code_challenge", challenge},
        {"code_challenge_method", QStringLiteral("S256")},
        {"state", state},
    };
    if (forceLoginPrompt)
        items.emplace_back("prompt", QStringLiteral("login"));
    QByteArrayList pairs;
    for (const auto& [name, value] : items)
        pairs.append(QByteArray(name) + '=' + encodeValue(value));
    // The values are already encoded, a space in the scope as "%20" for instance, so the query is
    // set strictly and not corrected.
    url->setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> OAuthService::signOutThenContinueURL(const QUrl& authorizeURL, const QUrl& baseURL)
{
    auto url = appendingPath(baseURL, QStringLiteral("/mobile/sign-out"));
    if (!url || !authorizeURL.isValid())
        return std::nullopt;
    // The continuation is a path and query without scheme or host. Encoding it again turns its "&"
    // into "%26" and its "=" into "%3D", so the whole authorize query travels as the single value
    // of "next".
    const QString next = authorizeURL.path(QUrl::FullyEncoded) + u'?' + authorizeURL.query(QUrl::FullyEncoded);
    url->setQuery(QStringLiteral("next=") + QString::fromLatin1(encodeValue(next)), QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<OAuthTokenResponse> OAuthService::signIn(QUrl baseURL, bool forceLoginPrompt, bool signOutWebSessionFirst)
{
    // The verifier and the state stay in this coroutine's frame for the whole wait. The browser
    // gets the verifier's hash and the state, and each sign-in makes a fresh pair.
    const QString verifier = makeCodeVerifier();
    const QString state = makeState();
    const auto authorize = authorizeURL(baseURL, codeChallenge(verifier), state, forceLoginPrompt);
    if (!authorize)
        throw OAuthError(OAuthError::Kind::invalidCallbackURL);
    QUrl opening = *authorize;
    if (signOutWebSessionFirst) {
        const auto detour = signOutThenContinueURL(*authorize, baseURL);
        if (!detour)
            throw OAuthError(OAuthError::Kind::invalidCallbackURL);
        opening = *detour;
    }

    const QUrl callback = co_await runASWebAuthSession(opening);

    const auto items = queryItems(callback);
    const auto* code = items ? firstItem(*items, QStringLiteral("code")) : nullptr;
    // This also ends a sign-in whose callback was a signed-out address without a query, since
    // handleCallbackURL() accepts that address too.
    if (!code || !code->second)
        throw OAuthError(OAuthError::Kind::missingAuthorizationCode);
    const auto* returnedState = firstItem(*items, QStringLiteral("state"));
    // A state without a value compares unequal as well. The check comes before the exchange, so a
    // code from a callback with another state is not sent.
    if (!returnedState || returnedState->second != state)
        throw OAuthError(OAuthError::Kind::invalidCallbackURL);
    co_return co_await exchangeCode(*code->second, verifier, baseURL);
}

QCoro::Task<QUrl> OAuthService::runASWebAuthSession(QUrl opening)
{
    // guard kept: a service gone during the retry pause ends the sign-in as cancelled, touching nothing.
    const QPointer<OAuthService> self(this);
    // A newer sign-in replaces a waiting one, which ends as cancelled.
    resumePending(oauthError(OAuthError::Kind::userCancelled));
    for (int attempt = 1;; ++attempt) {
        // resumePending() left this flag set after the previous attempt; unless it is cleared, the
        // next attempt could never be resumed.
        hasResumedPending_ = false;
        pendingContinuation_.reset();
        std::exception_ptr error;
        QUrl callback;
        // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
        Callback decided{this, opening, std::make_shared<Pending>()};
        try {
            callback = co_await decided;
        } catch (...) {
            // A catch block may not contain co_await, so the error is carried out of it to reach
            // the retry pause below.
            error = std::current_exception();
        }
        // A service destroyed while waiting resumes with userCancelled and is not touched again.
        if (!error) {
            endSession();
            co_return callback;
        }
        // Only a browser that did not start is tried again. With three attempts there are at most
        // two pauses, 1.4 seconds in all by default; a cancel or a time-out ends the sign-in at
        // once.
        if (!isSessionStartFailure(error) || attempt == sessionStartAttempts)
            std::rethrow_exception(error);
        co_await QCoro::sleepFor(startRetryPause_);
        if (!self)
            throw OAuthError(OAuthError::Kind::userCancelled);
    }
}

void OAuthService::startSession(const QUrl& url, std::shared_ptr<Pending> pending)
{
    pendingContinuation_ = std::move(pending);
    // Stops the timer of an earlier session, whose time-out would otherwise cancel this one.
    endSession();
    currentSession_ = new QTimer(this);
    currentSession_->setSingleShot(true);
    connect(currentSession_, &QTimer::timeout, this,
            [this] { cancelSignIn(); });
    currentSession_->start(signInTimeout_);
    if (!openBrowser_(url)) {
        endSession();
        // This must stay the last step: it runs the coroutine onward, and `url` refers to the
        // awaiter in that coroutine's frame, which may be gone afterwards.
        resumePending(oauthError(OAuthError::Kind::sessionStartFailed));
    }
}

void OAuthService::completeSession(std::optional<QUrl> callbackURL, std::exception_ptr error)
{
    // An error takes precedence over an address, and having neither counts as an invalid callback,
    // so the waiting sign-in gets an outcome in each case.
    if (error)
        resumePending(error);
    else if (!callbackURL)
        resumePending(oauthError(OAuthError::Kind::invalidCallbackURL));
    else
        resumePending(*callbackURL);
}

void OAuthService::resumePending(std::variant<QUrl, std::exception_ptr> outcome)
{
    // With nothing waiting, the outcome is dropped, so a late callback or a repeated cancel has no
    // effect.
    if (!pendingContinuation_ || hasResumedPending_)
        return;
    hasResumedPending_ = true;
    // The slot is emptied before resuming because the sign-in runs on inside resume() and may come
    // back into this class. The local pointer keeps the Pending alive until resume() returns.
    const auto pending = std::exchange(pendingContinuation_, nullptr);
    std::visit([&](auto& value) { pending->outcome = std::move(value); }, outcome);
    pending->waiting.resume();
}

void OAuthService::endSession()
{
    if (currentSession_) {
        currentSession_->stop();
        // The timer may be the sender of the time-out signal being handled, by way of
        // cancelSignIn(), so it must not be deleted on the spot.
        currentSession_->deleteLater();
        currentSession_ = nullptr;
    }
}

void OAuthService::cancelSignIn()
{
    endSession();
    completeSession(std::nullopt, oauthError(OAuthError::Kind::userCancelled));
}

bool OAuthService::handleCallbackURL(const WrittenURL& url)
{
    // Only the address's form is judged here; signIn() compares the state. A recognized callback
    // returns true even when no sign-in is waiting, and any other address leaves the session
    // running.
    if (!isAuthorizationCallback(url) && !isSignedOutCallback(url))
        return false;
    endSession();
    resumePending(url.url());
    return true;
}

bool OAuthService::isAuthorizationCallback(const WrittenURL& url)
{
    if (url.scheme().isEmpty() || url.scheme() != server_environment::oauthCallbackScheme())
        return false;
    const QString path = url.url().path();
    const bool callbackPath = url.host() == u"oauth" && (path.endsWith(u"/callback") || path.isEmpty());
    // The address as written serves as a second test when host and path do not match. Either way a
    // "code" item is required; one without a value passes here and fails in signIn() as
    // missingAuthorizationCode.
    if (!callbackPath && !url.text().contains(u"://oauth/callback"))
        return false;
    const auto items = queryItems(url.url());
    return items && firstItem(*items, QStringLiteral("code"));
}

bool OAuthService::isSignedOutCallback(const WrittenURL& url)
{
    return url.scheme() == server_environment::oauthCallbackScheme() && url.host() == u"oauth"
        && url.url().path() == u"/signed-out";
}

QStringList OAuthService::formBody(const std::map<QString, QString>& form)
{
    QStringList pairs;
    // The map yields the pairs sorted by name, "client_id" before "code" before "code_verifier".
    // Names are written unencoded, so they must need no encoding.
    for (const auto& [name, value] : form)
        pairs.append(name + u'=' + QString::fromLatin1(encodeValue(value)));
    return pairs;
}

QCoro::Task<OAuthTokenResponse> OAuthService::exchangeCode(QString code, QString verifier, QUrl baseURL)
{
    std::map<QString, QString> form;
    form[QStringLiteral("grant_type")] = QStringLiteral("authorization_code");
    form[QStringLiteral("client_id")] = QString::fromLatin1(clientID);
    form[QStringLiteral("code")] = code;
    // The same constant goes into the authorize address, so both requests name an identical
    // redirect address.
    form[QStringLiteral("redirect_uri")] = QString::fromLatin1(redirectURI);
    form[QStringLiteral("code_verifier")] = verifier;
    co_return co_await postToTokenEndpoint(baseURL, std::move(form));
}

QCoro::Task<OAuthTokenResponse> OAuthService::refresh(QString refreshToken)
{
    std::map<QString, QString> form;
    form[QStringLiteral("grant_type")] = QStringLiteral("refresh_token");
    form[QStringLiteral("client_id")] = QString::fromLatin1(clientID);
    form[QStringLiteral("refresh_token")] = refreshToken;
    co_return co_await postToTokenEndpoint(server_environment::currentBaseURL(), std::move(form));
}

// Uses no member after its first suspension: the reply may outlive the service.
QCoro::Task<OAuthTokenResponse> OAuthService::postToTokenEndpoint(QUrl baseURL, std::map<QString, QString> form)
{
    // The local copy keeps the session alive through the request even if the service is destroyed
    // meanwhile.
    const auto session = session_;
    const auto url = appendingPath(baseURL, QStringLiteral("/auth/oauth2/token"));
    if (!url)
        throw URLError(URLError::Code::badURL);
    URLRequest request;
    request.url = *url;
    request.method = "POST";
    request.timeout = tokenRequestTimeout;
    request.setValue("Content-Type", "application/x-www-form-urlencoded");
    request.setValue("Origin", baseURL.toString().toUtf8());
    request.body = formBody(form).join(u'&').toUtf8();

    const DataReply reply = co_await session->data(std::move(request));
    const int status = reply.response.statusCode;
    // A reply without an HTTP status. The word "Invalid" in this text makes isRejectedRefresh()
    // count it as a refusal, so rewording it changes when a session ends.
    if (status == 0)
        throw OAuthError::tokenExchangeFailed(QStringLiteral("Invalid response"));
    // Any other status, 204 included, is a failure. A body that does not parse throws its own
    // error, which does not count as a refusal.
    if (status == 200)
        co_return json::JsonCoder<OAuthTokenResponse>::decode(json::parse(reply.body));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString body = decoder.decode(reply.body);
    if (decoder.hasError())
        body = QStringLiteral("Unknown error");
    // isRejectedRefresh() reads the status from this exact prefix: "HTTP 503: invalid" is no
    // refusal, while "HTTP 400: Unknown error" is one. The body is added after arg(), so a "%1"
    // inside it is left alone.
    throw OAuthError::tokenExchangeFailed(QStringLiteral("HTTP %1: ").arg(status) + body);
}

} // namespace keldra
