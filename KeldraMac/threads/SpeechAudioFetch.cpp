/*
 * Downloads a recording into memory under a size limit and a transfer timeout. The address is
 * checked before the request and again after redirects, and every failure ends in the same empty
 * result.
 */
#include "threads/SpeechAudioFetch.h"

#include "core/AudioAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroNetworkReply>

#include <memory>

namespace keldra {

namespace {

// A stalled recording server must not keep the player buffering for ever.
constexpr int speechAudioTransferTimeoutMs = 30000;

} // namespace

bool isSpeechAudioAddress(const QUrl& url)
{
    return isPlayableAudioAddress(url);
}

std::optional<QUrl> speechAudioAddress(const std::optional<QString>& url)
{
    return playableAudioAddress(url);
}

QCoro::Task<std::optional<QByteArray>> fetchSpeechAudio(QNetworkAccessManager& network, QUrl url, qint64 limit)
{
    if (!isSpeechAudioAddress(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // Follows redirects but refuses one that goes from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(speechAudioTransferTimeoutMs);
    QPointer<QNetworkReply> reply = network.get(request);
    // Releases the reply on every exit path; deleteLater() leaves the deletion to the event loop,
    // as Qt asks for a reply whose signals may still be in progress.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply.data(),
        [](QNetworkReply* r) { r->deleteLater(); });
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit, tooLarge](qint64 received, qint64 total) {
        // Stops as soon as either number passes the limit. Qt reports an unknown total as -1, so
        // then the received count decides.
        if (received > limit || total > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    co_await reply.data();
    if (*tooLarge || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        co_return std::nullopt;
    // A redirect may have led elsewhere; only web addresses may feed the player.
    if (!isSpeechAudioAddress(reply->url()))
        co_return std::nullopt;
    QByteArray bytes = reply->readAll();
    // The bytes actually read have the last word: with a limit of 1000, exactly 1000 pass and 1001
    // do not.
    if (bytes.size() > limit)
        co_return std::nullopt;
    co_return bytes;
}

} // namespace keldra
