/*
 * Carries out network requests with one QNetworkAccessManager. start() translates a request into
 * Qt's form, sends it and wraps the reply in a QtTransfer, which owns the reply from then on and
 * reports its progress through the caller's handlers. Cookies and the optional memory cache belong
 * to the manager, so the requests of one client share them.
 */
#include "network/QtNetworkClient.h"

#include "network/PictureResponseCache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace keldra {

namespace {

// Sends no cookie and keeps none.
class CookieRefusal : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Errors Qt derives from an HTTP status: the reply itself is complete and its status tells.
bool isHTTPStatusError(QNetworkReply::NetworkError error)
{
    // Qt reports 404 in the content range, 503 in the server range and 400 as
    // ProtocolInvalidOperationError, which is why that one is picked out singly.
    // ContentReSendError lies inside the content range but is about sending a body again, not
    // about a status.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
            && error != QNetworkReply::ContentReSendError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

TransferError transferErrorOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return TransferError::none;
    case QNetworkReply::ConnectionRefusedError:
        return TransferError::connectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return TransferError::remoteHostClosed;
    case QNetworkReply::HostNotFoundError:
        return TransferError::hostNotFound;
    case QNetworkReply::TimeoutError:
        return TransferError::timedOut;
    case QNetworkReply::OperationCanceledError:
        return TransferError::cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return TransferError::secureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return TransferError::offline;
    case QNetworkReply::ProtocolUnknownError:
        return TransferError::unsupportedScheme;
    case QNetworkReply::ProtocolFailure:
        return TransferError::protocolFailure;
    default:
        // Errors not listed above are split here: those that stem from a status tell the caller to
        // look at statusCode(), the rest become other.
        return isHTTPStatusError(error) ? TransferError::httpStatus : TransferError::other;
    }
}

// The certificates of the file SSL_CERT_FILE names, read again only when the name or the file's
// time changes: a system bundle takes most of a millisecond to parse, and the logger sends a batch
// every fifty entries.
QList<QSslCertificate> namedAuthorities()
{
    static QMutex lock;
    static QString readPath;
    static QDateTime readTime;
    static QList<QSslCertificate> read;
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    if (path.isEmpty())
        return {};
    const QDateTime modified = QFileInfo(path).lastModified();
    // The statics are shared by all threads, so comparing, reading and copying the list out happen
    // under one lock. readPath starts empty and path is not, so the first call always reads the
    // file.
    const QMutexLocker locked(&lock);
    if (path != readPath || modified != readTime) {
        read = QSslCertificate::fromPath(path);
        readPath = path;
        readTime = modified;
    }
    return read;
}

QSslConfiguration tlsWithNamedAuthorities()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The named authorities are added to the default ones and do not replace them; with none, the
    // default configuration is returned unchanged.
    if (const QList<QSslCertificate> authorities = namedAuthorities(); !authorities.isEmpty())
        tls.addCaCertificates(authorities);
    return tls;
}

QNetworkRequest networkRequestFor(const NetworkRequest& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // One flag governs both directions: a request that is not cached neither takes an answer from
    // the cache nor leaves one there.
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                request.cached ? QNetworkRequest::PreferNetwork : QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, request.cached);
    // NoLessSafeRedirectPolicy follows http to https but not https to http. With
    // ManualRedirectPolicy the redirect reply itself reaches the caller.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    // Zero leaves Qt's own setting in place, here and for the redirect limit below: a
    // maximumRedirects of 0 means Qt's default limit, not "no redirects", which is what
    // followRedirects is for.
    if (request.transferTimeout.count() > 0)
        networkRequest.setTransferTimeout(int(request.transferTimeout.count()));
    if (request.maximumRedirects > 0)
        networkRequest.setMaximumRedirectsAllowed(request.maximumRedirects);
    if (request.namedAuthorities)
        networkRequest.setSslConfiguration(tlsWithNamedAuthorities());
    return networkRequest;
}

// The reply, read through the Transfer interface. The connections go through a context of their
// own, dropped first when the transfer goes, so no event reaches code that is gone.
class QtTransfer final : public Transfer {
public:
    explicit QtTransfer(QNetworkReply* reply) : reply_(reply), context_(std::make_unique<QObject>()) {}

    ~QtTransfer() override
    {
        // Has to come before abort(), which emits finished at once and would otherwise call a
        // handler whose owner may be going away.
        context_.reset();
        if (!reply_)
            return;
        if (!reply_->isFinished())
            reply_->abort();
        // The manager does not delete replies by itself, so this is what frees them; deleteLater()
        // also allows for being destroyed from inside one of the reply's own signals.
        reply_->deleteLater();
    }

    void setEvents(Events events) override
    {
        // Replacing the context cuts every earlier connection, so a new set of handlers takes over
        // completely instead of adding to the old. Signals emitted before this call are not
        // repeated; isFinished() tells whether the end has already passed.
        context_ = std::make_unique<QObject>();
        QObject* context = context_.get();
        // Handlers left empty are not connected, since calling an empty std::function throws.
        if (events.head)
            QObject::connect(reply_, &QNetworkReply::metaDataChanged, context, std::move(events.head));
        if (events.readyRead)
            QObject::connect(reply_, &QNetworkReply::readyRead, context, std::move(events.readyRead));
        if (events.finished)
            QObject::connect(reply_, &QNetworkReply::finished, context, std::move(events.finished));
        if (events.downloaded)
            QObject::connect(reply_, &QNetworkReply::downloadProgress, context, std::move(events.downloaded));
        if (events.uploaded)
            QObject::connect(reply_, &QNetworkReply::uploadProgress, context, std::move(events.uploaded));
    }

    // Once the reply is gone, the transfer reads as empty and finished, with the error cancelled,
    // so code waiting for its end does not wait forever.
    qint64 bytesAvailable() const override { return reply_ ? reply_->bytesAvailable() : 0; }
    QByteArray read(qint64 size) override { return reply_ ? reply_->read(size) : QByteArray(); }
    QByteArray readAll() override { return reply_ ? reply_->readAll() : QByteArray(); }
    bool isFinished() const override { return !reply_ || reply_->isFinished(); }

    void abort() override
    {
        if (reply_)
            reply_->abort();
    }

    TransferError error() const override
    {
        return reply_ ? transferErrorOf(reply_->error()) : TransferError::cancelled;
    }

    QString errorString() const override { return reply_ ? reply_->errorString() : QString(); }

    std::optional<int> statusCode() const override
    {
        // There is no value until a status line has arrived; a refused connection, for example,
        // never has one.
        const QVariant status = reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
    }

    QUrl url() const override { return reply_ ? reply_->url() : QUrl(); }
    HTTPHeaders headers() const override { return reply_ ? reply_->rawHeaderPairs() : HTTPHeaders(); }

    bool fromCache() const override
    {
        return reply_ && reply_->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    }

private:
    // Gone only with its manager, at the application's end.
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QObject> context_;
};

} // namespace

QtNetworkClient::QtNetworkClient(const Options& options) : refuseCookies_(options.refuseCookies)
{
    // Each QtTransfer deletes its own reply, so the manager must not do so as well.
    manager_.setAutoDeleteReplies(false);
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (options.refuseCookies)
        manager_.setCookieJar(new CookieRefusal(&manager_));
    // Without a cache set here, requests marked cached simply go to the network.
    if (options.memoryCacheBytes > 0)
        manager_.setCache(new PictureResponseCache(options.memoryCacheBytes, &manager_));
    // Nothing answers authenticationRequired: a server asking for credentials gets none.
}

std::unique_ptr<Transfer> QtNetworkClient::start(const NetworkRequest& request)
{
    const QNetworkRequest networkRequest = networkRequestFor(request);
    QNetworkReply* reply = nullptr;
    // A body device wins over body and is read while the request is being sent, so it has to stay
    // open and alive until the transfer finishes. Only a bodiless GET without ownVerb goes through
    // get(); a GET with a body, or a POST, is sent as a custom request.
    if (request.bodyDevice)
        reply = manager_.sendCustomRequest(networkRequest, request.method, request.bodyDevice);
    else if (request.method == "GET" && request.body.isEmpty() && !request.ownVerb)
        reply = manager_.get(networkRequest);
    else
        reply = manager_.sendCustomRequest(networkRequest, request.method, request.body);
    return std::make_unique<QtTransfer>(reply);
}

void QtNetworkClient::abortAll()
{
    // Queued, so the aborting runs in the manager's thread from its event loop, whichever thread
    // asks. With the manager as context, a call still waiting is dropped if the manager is
    // destroyed first.
    QMetaObject::invokeMethod(&manager_, [this] { abortAllNow(); }, Qt::QueuedConnection);
}

void QtNetworkClient::abortAllNow()
{
    // The replies are children of the manager, and findChildren() returns a list of its own.
    // abort() may run handlers that destroy transfers, but these free their replies with
    // deleteLater(), so the pointers still to be visited stay valid.
    for (QNetworkReply* reply : manager_.findChildren<QNetworkReply*>()) {
        if (!reply->isFinished())
            reply->abort();
    }
}

// refuseCookies_ is kept from the options so that the replacement jar refuses cookies just as the
// first one did.
void QtNetworkClient::clearCacheAndCookies()
{
    if (QAbstractNetworkCache* cache = manager_.cache())
        cache->clear();
    // A fresh jar holds no cookie; the manager takes ownership of it and drops the old one.
    manager_.setCookieJar(refuseCookies_ ? new CookieRefusal : new QNetworkCookieJar);
}

int QtNetworkClient::removeCookies(const QString& host)
{
    QNetworkCookieJar* jar = manager_.cookieJar();
    int removed = 0;
    if (!jar || host.isEmpty())
        return removed;
    // Secure cookies are given out only for https. A cookie deleted in the first pass is no longer
    // found in the second, so it is counted once.
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(host);
        // cookiesForUrl() returns a separate list, so deleting from the jar does not disturb the
        // loop.
        for (const QNetworkCookie& cookie : jar->cookiesForUrl(url))
            removed += jar->deleteCookie(cookie) ? 1 : 0;
    }
    return removed;
}

} // namespace keldra
