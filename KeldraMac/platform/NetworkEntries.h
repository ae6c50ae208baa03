#pragma once

#include "platform/URLRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace keldra {

// How a transfer ended, in the terms the program tells apart.
enum class TransferError {
    none,
    connectionRefused,
    remoteHostClosed,
    hostNotFound,
    timedOut,
    cancelled,
    secureConnectionFailed,
    offline,
    unsupportedScheme,
    protocolFailure,
    // An error derived from the reply's HTTP status: the reply itself is complete.
    httpStatus,
    other,
};

// One request as the network library sends it.
struct NetworkRequest {
    QUrl url;
    QByteArray method = "GET";
    HTTPHeaders headers;
    QByteArray body;
    // Read as the request goes out, instead of `body`; it must outlive the transfer.
    QIODevice* bodyDevice = nullptr;
    // Followed only where no less safe than the request (never from https to http).
    bool followRedirects = true;
    // At most this many redirects; Qt's own limit when 0.
    int maximumRedirects = 0;
    // Aborted when no byte moved for this long; never when 0.
    std::chrono::milliseconds transferTimeout{0};
    // Answered from and kept in the client's cache where HTTP allows; otherwise always the network.
    bool cached = false;
    // Trusts the authorities of the file SSL_CERT_FILE names as well as the system's.
    bool namedAuthorities = false;
    // Sent as a verb of its own even when it is GET: Qt treats its own GET apart (it caches it, and
    // opens one more connection after a read timed out against a silent server), and the
    // transport's resends are its own.
    bool ownVerb = false;
};

// One transfer in flight, made by the network library; destroying it aborts what is still
// arriving. Its events come on the thread that started it.
class Transfer {
public:
    struct Events {
        std::function<void()> head;
        std::function<void()> readyRead;
        std::function<void()> finished;
        std::function<void(qint64 received, qint64 total)> downloaded;
        std::function<void(qint64 sent, qint64 total)> uploaded;
    };

    virtual ~Transfer() = default;

    virtual void setEvents(Events events) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 size) = 0;
    virtual QByteArray readAll() = 0;
    virtual bool isFinished() const = 0;
    virtual void abort() = 0;
    virtual TransferError error() const = 0;
    virtual QString errorString() const = 0;
    // None before the reply's head, and for a reply that is not HTTP.
    virtual std::optional<int> statusCode() const = 0;
    virtual QUrl url() const = 0;
    virtual HTTPHeaders headers() const = 0;
    virtual bool fromCache() const = 0;
};

// Sends requests: one connection pool, cookie jar and cache. Lives on the thread that made it.
class NetworkClient {
public:
    struct Options {
        // Sends no cookie and keeps none.
        bool refuseCookies = false;
        // A cache in memory of this many bytes of bodies for cached requests; none when 0.
        qint64 memoryCacheBytes = 0;
    };

    virtual ~NetworkClient() = default;

    virtual std::unique_ptr<Transfer> start(const NetworkRequest& request) = 0;
    // Aborts every transfer in flight, on the next turn of the client's event loop: an abort resumes
    // the code that reads the transfer, which must not happen inside the caller. From any thread.
    virtual void abortAll() = 0;
    // The same at once, on the client's thread.
    virtual void abortAllNow() = 0;
    virtual void clearCacheAndCookies() = 0;
    // Removes the cookies of the host's https and http addresses; how many there were.
    virtual int removeCookies(const QString& host) = 0;
};

// What the network library (libkeldra_network, the only code that links Qt Network) offers the
// program: one table, exported under networkEntriesSymbol and found with dlsym.
struct NetworkEntries {
    std::unique_ptr<NetworkClient> (*makeClient)(const NetworkClient::Options& options);
};

inline constexpr char networkEntriesSymbol[] = "keldra_network_entries";

} // namespace keldra
