#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkRequest;

namespace sandcell {

// Brings one file from an address to a path, handing the path back only when the file has the
// exact size and SHA-256 digest expected. An interrupted transfer resumes from "<path>.partial";
// the final name is taken only after the file and its folder are on disk.
class VerifiedDownloader {
public:
    // The errors of this downloader and of registry documents; what() is the sentence for the user,
    // which names no address beyond its last path component.
    class DownloadError : public std::runtime_error {
    public:
        enum class Kind { http, mismatch, tooLarge };
        static DownloadError http(int status, QUrl url);
        static DownloadError mismatch(QString expected, QString got, qint64 bytes);
        static DownloadError tooLarge(qint64 bytes);

        Kind kind() const { return kind_; }
        int status() const { return status_; }
        const QUrl& url() const { return url_; }
        const QString& expected() const { return expected_; }
        const QString& got() const { return got_; }
        qint64 bytes() const { return bytes_; }
        QString description() const;
        bool operator==(const DownloadError& other) const;

    private:
        DownloadError(Kind kind, const QString& text);
        Kind kind_;
        int status_ = 0;
        QUrl url_;
        QString expected_;
        QString got_;
        qint64 bytes_ = 0;
    };

    // A request that got no answer (refused, no such host, TLS, time-out, dropped); the sentence
    // names the file only, never the address, which may be signed.
    class TransferError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The client every runtime request goes through: no cookies, cache or credentials, a 60-second
    // transfer limit, the system's certificate authorities and those of SSL_CERT_FILE. Lives on
    // the thread that made it.
    class Session {
    public:
        Session();
        ~Session();
        QNetworkAccessManager& manager() { return *manager_; }
        // A GET of the address with the session's settings and "Accept-Encoding: identity".
        QNetworkRequest request(const QUrl& url) const;

    private:
        std::unique_ptr<QNetworkAccessManager> manager_;
    };

    using Progress = std::function<void(qint64 delta)>;
    using Headers = std::map<QByteArray, QByteArray>;

    static constexpr qint64 readChunkBytes = 1048576;
    static constexpr qint64 flushBytes = 262144;
    static constexpr int requestTimeoutMs = 60000;

    static std::shared_ptr<Session> makeSession();
    explicit VerifiedDownloader(std::shared_ptr<Session> session);
    const std::shared_ptr<Session>& session() const { return session_; }

    // Returns `to` at once when it exists. Progress gets byte deltas: what a partial file already
    // holds, each flush, and minus the offset when a resumed transfer starts over.
    QCoro::Task<QString> fetch(QUrl url, QString to, QString sha256, qint64 size, Headers headers = {},
                               Progress progress = {}) const;

private:
    std::shared_ptr<Session> session_;
};

} // namespace sandcell
