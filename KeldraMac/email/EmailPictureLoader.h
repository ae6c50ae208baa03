#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace keldra::EmailPictureLoader {

// A reply of exactly this many bytes is still a picture.
inline constexpr qint64 maximumBytes = 15 * 1024 * 1024;
// Replies kept in memory for repeated fetches, as their caching headers allow.
inline constexpr qint64 responseCacheBytes = 32 * 1024 * 1024;

// Why a reply that arrived is not taken as a picture. Carries no text of the reply.
class Failure : public Error {
public:
    enum class Kind { notAnImage, tooLarge };

    explicit Failure(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    QString userMessage() const override;

private:
    Kind kind_;
};

// Only https and data: addresses load; the parser rewrites plain http to https before this.
bool isLoadable(const QUrl& url);

// The bytes of the picture at the address, fetched anonymously: no cookies are sent or kept and
// no credentials are given. Throws URLError for transport failures and a status outside 2xx
// (badServerResponse), unsupportedURL for another scheme, and Failure for a reply that declares
// a type other than an image or a byte stream or that is larger than maximumBytes, announced or
// received. Destroying `owner` cancels the fetch. At most four fetches per server run at once; the
// rest wait their turn. Runs on the main thread's event loop.
QCoro::Task<QByteArray> load(QUrl url, QPointer<QObject> owner = {});

} // namespace keldra::EmailPictureLoader
