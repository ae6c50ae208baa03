/*
 * Fetches a file over HTTP into a ".partial" file beside its target and gives it the target's name
 * only once its length and SHA-256 match the pinned ones. fetch drives it: it hashes whatever an
 * earlier call left, asks the server for the rest, checks the result, then syncs and renames. One
 * running hash and one offset are shared by all these steps and must always describe the same
 * bytes, those in the partial file. A failed request leaves the partial file for the next call to
 * resume, while an oversized or mismatching one is removed.
 */
#include "sandcell/VerifiedDownloader.h"

#include "DurableFile.h"
#include "NetworkReplyStream.h"
#include "Sha256.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace sandcell {

namespace {

std::system_error downloadFileError(int number, const char* what)
{
    return std::system_error(number, std::generic_category(), what);
}

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

// Errors of reading the partial file found at the start, as an errno.
int hashPartialFileNow(const QString& path, std::shared_ptr<Sha256> hash, std::shared_ptr<qint64> offset)
{
    const int fd = ::open(encodedPath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    QByteArray chunk(VerifiedDownloader::readChunkBytes, Qt::Uninitialized);
    int failure = 0;
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), static_cast<std::size_t>(chunk.size()));
        // A signal can interrupt read before it has delivered anything; that is no failure, so the
        // read is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        // errno is saved before close, which may overwrite it. After a failure the hash and offset
        // cover only part of the file, and fetch throws without using them.
        if (count < 0)
            failure = errno;
        if (count <= 0)
            break;
        hash->add(chunk.constData(), static_cast<std::size_t>(count));
        *offset += count;
    }
    ::close(fd);
    return failure;
}

// Runs on a worker thread and hands the exception back as a value, null on success, so that fetch
// can rethrow it with its own type. Thrown through the future, a type not derived from QException
// would arrive wrapped.
std::exception_ptr syncAndRenameCaught(const QString& partial, const QString& to)
{
    try {
        DurableFile::syncAndRename(partial, to);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void createEmptyPartialFile(const QString& path)
{
    DurableFile::Handle created(path, O_WRONLY | O_CREAT | O_TRUNC);
}

// Writes the body into the partial file in whole flushes, hashing as it goes.
class DownloadPartialWriter {
public:
    DownloadPartialWriter(const QString& partial, qint64 size, Sha256& hash, qint64& offset,
                          const VerifiedDownloader::Progress& progress)
        : partial_(partial), size_(size), hash_(hash), offset_(offset), progress_(progress)
    {
        buffer_.reserve(VerifiedDownloader::readChunkBytes);
    }

    // Flushes fall on 256 KiB boundaries whatever the size of the network's pieces, so a body
    // that would pass the size is refused at the same length every time, and none of that flush
    // is written.
    void add(const QByteArray& bytes, int fd)
    {
        qsizetype used = 0;
        // Tops the buffer up to exactly one flush as often as the piece allows. With 200 KiB
        // buffered and 100 KiB arriving, 56 KiB complete a flush of 256 and the remaining 44 wait
        // for the next piece or the final flushRest.
        while (buffer_.size() + bytes.size() - used >= VerifiedDownloader::flushBytes) {
            const qsizetype taken = VerifiedDownloader::flushBytes - buffer_.size();
            buffer_.append(bytes.constData() + used, taken);
            used += taken;
            flushRest(fd);
        }
        buffer_.append(bytes.constData() + used, bytes.size() - used);
    }

    void flushRest(int fd)
    {
        if (!buffer_.isEmpty())
            write(fd, buffer_.constData(), buffer_.size());
        // resize(0) keeps the reserved memory for the next pieces, where clear() would free it.
        buffer_.resize(0);
    }

private:
    void write(int fd, const char* bytes, qint64 count)
    {
        // offset_ includes the bytes resumed from an earlier call. With a size of 300 KiB and 256
        // written, a flush of 50 would reach 306 and is refused; reaching exactly 300 passes.
        if (offset_ + count > size_) {
            ::unlink(encodedPath(partial_).constData());
            throw VerifiedDownloader::DownloadError::tooLarge(offset_ + count);
        }
        DurableFile::writeAll(fd, bytes, count);
        // Hash and offset move only after the write succeeded, so they don't count bytes that
        // writeAll threw on.
        hash_.add(bytes, static_cast<std::size_t>(count));
        offset_ += count;
        if (progress_)
            progress_(count);
    }

    QString partial_;
    qint64 size_;
    // The hash, offset and progress callback belong to the caller and must outlive the writer;
    // fetch reads the first two once the transfer is over.
    Sha256& hash_;
    qint64& offset_;
    const VerifiedDownloader::Progress& progress_;
    QByteArray buffer_;
};

QCoro::Task<void> receiveDownloadBody(NetworkReplyStream& stream, int fd, DownloadPartialWriter& writer)
{
    // The exception is held until the buffered bytes are flushed, then passed on unchanged. After
    // a tooLarge refusal the buffer is still full, so the flush below throws a second time; that
    // one is swallowed and the first reaches the caller.
    std::exception_ptr stopped;
    try {
        while (const auto bytes = co_await stream.next())
            writer.add(*bytes, fd);
    } catch (...) {
        stopped = std::current_exception();
    }
    if (stopped) {
        // What came and fits stays for the next call.
        try {
            writer.flushRest(fd);
        } catch (...) {
        }
        std::rethrow_exception(stopped);
    }
    writer.flushRest(fd);
}

QString downloadFileName(const QUrl& url)
{
    const QString name = url.fileName();
    return name.isEmpty() ? QStringLiteral("a runtime file") : name;
}

// The rest of the file from `offset` on: resumed on 206, started over on 200.
QCoro::Task<void> transferDownload(const VerifiedDownloader& downloader, const QUrl& url, const QString& partial,
                                   qint64 size, const VerifiedDownloader::Headers& headers, Sha256& hash,
                                   qint64& offset, const VerifiedDownloader::Progress& progress)
{
    QNetworkRequest request = downloader.session()->request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // An offset of 4096 sends "bytes=4096-", everything from that byte to the end. Set after the
    // caller's headers, it replaces a Range among them.
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    NetworkReplyStream stream(downloader.session()->manager().get(request), downloadFileName(url));
    co_await stream.waitForHead();
    // Opened without O_CREAT or O_TRUNC: fetch has already made the file, and its bytes are still
    // needed if the server answers 206.
    DurableFile::Handle file(partial, O_WRONLY);
    const int status = stream.status();
    if (status == 200) {
        if (::ftruncate(file.fd(), 0) != 0)
            throw downloadFileError(errno, "The download's file cannot be emptied");
        // Progress is reported as differences. If 4096 resumed bytes were announced at the start,
        // -4096 takes them back, so this must run before the offset is zeroed.
        if (progress)
            progress(-offset);
        hash.restart();
        offset = 0;
    } else if (status == 206 && offset > 0) {
        // The hash already covers the file up to its end, so new bytes have to follow directly
        // there.
        if (::lseek(file.fd(), 0, SEEK_END) < 0)
            throw downloadFileError(errno, "The download's file cannot be resumed");
    } else {
        // A 206 that no Range header asked for ends here too. The partial file stays on disk.
        throw VerifiedDownloader::DownloadError::http(status, url);
    }
    DownloadPartialWriter writer(partial, size, hash, offset, progress);
    co_await receiveDownloadBody(stream, file.fd(), writer);
}

QString downloadErrorText(VerifiedDownloader::DownloadError::Kind kind, int status, const QUrl& url,
                          const QString& expected, const QString& got, qint64 bytes)
{
    using Kind = VerifiedDownloader::DownloadError::Kind;
    switch (kind) {
    case Kind::http:
        return QStringLiteral("The download of %1 failed (HTTP %2).").arg(url.fileName(), QString::number(status));
    case Kind::mismatch:
        return QStringLiteral("A download didn't match its pinned checksum (expected %1, got %2, %3 bytes); it "
                              "was discarded.")
            .arg(expected, got, QString::number(bytes));
    case Kind::tooLarge:
        return QStringLiteral("A download was larger than expected (%1 bytes); it was discarded.").arg(bytes);
    }
    return {};
}

} // namespace

VerifiedDownloader::DownloadError::DownloadError(Kind kind, const QString& text)
    : std::runtime_error(text.toStdString()), kind_(kind)
{
}

VerifiedDownloader::DownloadError VerifiedDownloader::DownloadError::http(int status, QUrl url)
{
    // The text is built from url before url is moved into the error; the other factories keep the
    // same order.
    DownloadError error(Kind::http, downloadErrorText(Kind::http, status, url, {}, {}, 0));
    error.status_ = status;
    error.url_ = std::move(url);
    return error;
}

VerifiedDownloader::DownloadError VerifiedDownloader::DownloadError::mismatch(QString expected, QString got,
                                                                               qint64 bytes)
{
    DownloadError error(Kind::mismatch, downloadErrorText(Kind::mismatch, 0, {}, expected, got, bytes));
    error.expected_ = std::move(expected);
    error.got_ = std::move(got);
    error.bytes_ = bytes;
    return error;
}

VerifiedDownloader::DownloadError VerifiedDownloader::DownloadError::tooLarge(qint64 bytes)
{
    DownloadError error(Kind::tooLarge, downloadErrorText(Kind::tooLarge, 0, {}, {}, {}, bytes));
    error.bytes_ = bytes;
    return error;
}

QString VerifiedDownloader::DownloadError::description() const
{
    return QString::fromStdString(what());
}

bool VerifiedDownloader::DownloadError::operator==(const DownloadError& other) const
{
    return kind_ == other.kind_ && status_ == other.status_ && url_ == other.url_ && expected_ == other.expected_
        && got_ == other.got_ && bytes_ == other.bytes_;
}

VerifiedDownloader::Session::Session() : manager_(std::make_unique<QNetworkAccessManager>())
{
    // The timeout limits how long a transfer may stall without any bytes, not its total length.
    manager_->setTransferTimeout(requestTimeoutMs);
    // Redirects are followed, except from https to http.
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

VerifiedDownloader::Session::~Session() = default;

QNetworkRequest VerifiedDownloader::Session::request(const QUrl& url) const
{
    QNetworkRequest request(url);
    // Stops Qt from negotiating compression and unpacking the body, which would make the byte
    // counts, Range offsets and hash differ from the stored file's.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(requestTimeoutMs);
    const QString extra = qEnvironmentVariable("SSL_CERT_FILE");
    if (!extra.isEmpty() && url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Adds to the default authorities instead of replacing them, on a copy that affects this
        // request only.
        tls.addCaCertificates(extra);
        request.setSslConfiguration(tls);
    }
    return request;
}

std::shared_ptr<VerifiedDownloader::Session> VerifiedDownloader::makeSession()
{
    return std::make_shared<Session>();
}

VerifiedDownloader::VerifiedDownloader(std::shared_ptr<Session> session) : session_(std::move(session)) {}

QCoro::Task<QString> VerifiedDownloader::fetch(QUrl url, QString to, QString sha256, qint64 size, Headers headers,
                                               Progress progress) const
{
    // An existing target is returned without being hashed again; fetch itself gives a file this
    // name only after the checks below.
    if (QFileInfo::exists(to))
        co_return to;
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        throw downloadFileError(EACCES, "The download's folder cannot be made");
    const QString partial = to + QStringLiteral(".partial");
    // Shared pointers, because the worker thread's copies keep both alive even if this coroutine
    // is destroyed while hashing runs.
    auto hash = std::make_shared<Sha256>();
    auto offset = std::make_shared<qint64>(0);
    if (QFileInfo::exists(partial)) {
        if (const int failure = co_await QtConcurrent::run(hashPartialFileNow, partial, hash, offset))
            throw downloadFileError(failure, "The partial download cannot be read");
        // A partial file longer than the size cannot be a beginning of the wanted file, so the
        // download restarts from zero.
        if (*offset > size) {
            ::unlink(encodedPath(partial).constData());
            createEmptyPartialFile(partial);
            hash->restart();
            *offset = 0;
        }
    } else {
        createEmptyPartialFile(partial);
    }
    if (progress)
        progress(*offset);
    // A partial file already of full length needs no request and goes straight to the check, as
    // does a size of 0.
    if (*offset < size)
        co_await transferDownload(*this, url, partial, size, headers, *hash, *offset, progress);
    const QString got = hash->hex();
    // The length counts as well as the hash: a body that ends early, say at 900 of 1000 bytes, is
    // a mismatch. Removing the file makes the next call start afresh instead of resuming bad
    // bytes.
    if (got != sha256.toLower() || *offset != size) {
        ::unlink(encodedPath(partial).constData());
        throw DownloadError::mismatch(sha256, got, *offset);
    }
    // Syncing a large file takes a while: never on the caller's thread.
    if (const std::exception_ptr failure = co_await QtConcurrent::run(syncAndRenameCaught, partial, to))
        std::rethrow_exception(failure);
    co_return to;
}

} // namespace sandcell
