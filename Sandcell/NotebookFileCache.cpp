/*
 * Keeps a notebook's data files in a cache inside its work folder, fetching absent ones and
 * checking them by SHA-256. ensure() finds what is missing, checks the quota and calls fetch() for
 * one file after another; fetch() collects the bytes as a partial in the staging folder and moves
 * it into the cache once the digest matches. ensure() also renews modification times, and
 * removeUnused() goes by these to drop old entries. exactRowCount() reads a count stored beside
 * the files.
 */
#include "sandcell/NotebookFileCache.h"

#include "CacheFolders.h"
#include "FileDigest.h"
#include "TransferDownload.h"
#include "sandcell/JSONValue.h"
#include "sandcell/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <cerrno>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace sandcell {

namespace {

using CacheError = NotebookFileCache::CacheError;

// Decimal units in the platform's file-size style: "345 bytes", "12 KB", "1.2 MB", "1.25 GB".
QString cacheByteCount(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes < 1000)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    // The limit is 999.5 and not 1000 so that rounding cannot show "1000 KB": 999,499 bytes give
    // "999 KB", while 999,500 move on to 0.9995 and read "1 MB".
    while (value >= 999.5 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString text = QString::number(value, 'f', decimals);
    // Zeros are trimmed only behind a decimal point; without this check "120" would become "12".
    // "1.20" becomes "1.2" and "3.00" becomes "3".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u' ' + QString::fromLatin1(units[unit]);
}

// The cache folder below the work folder, its two steps never followed when they are links.
Descriptor openCacheFolder(const QString& workFolder, bool create)
{
    const Descriptor work = CacheFolders::openFolder(workFolder);
    const Descriptor keldra = CacheFolders::openChild(work.get(), ".keldra", create);
    return CacheFolders::openChild(keldra.get(), "files", create);
}

Descriptor openStagingFolder(const QString& staging)
{
    if (!QDir().mkpath(staging))
        throw UnixSockets::posixError(errno, EIO);
    // Done on each call, so a staging folder that already existed is narrowed to its owner too.
    QFile::setPermissions(staging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return CacheFolders::openFolder(staging);
}

std::vector<FileCellSnapshot> uniqueByDigest(const std::vector<FileCellSnapshot>& files)
{
    std::vector<FileCellSnapshot> unique;
    std::set<QString> seen;
    for (const FileCellSnapshot& file : files) {
        // The first file with a digest stays and later ones drop out, so the same content is
        // neither counted nor fetched twice.
        if (seen.insert(file.sha256).second)
            unique.push_back(file);
    }
    return unique;
}

QByteArray partialName(const FileCellSnapshot& file)
{
    return (file.fileName() + QStringLiteral(".partial")).toUtf8();
}

// The first non-empty piece between dots: "abc.json", "abc.csv.partial" and ".abc.tmp" all give
// "abc". This ties the files of one digest together for removeUnusedIn().
QByteArray entryStem(const QByteArray& name)
{
    for (const QByteArray& piece : name.split('.')) {
        if (!piece.isEmpty())
            return piece;
    }
    return {};
}

void removeUnusedIn(int folder, const std::set<QByteArray>& keep, std::time_t now)
{
    const std::vector<CacheFolders::Entry> entries = CacheFolders::list(folder);
    std::map<QByteArray, std::time_t> newest;
    for (const CacheFolders::Entry& entry : entries) {
        // Entries of one stem age as a group by their newest time, so an old side file stays as
        // long as its data file is recent. The minimum stands for "no time known".
        auto& latest = newest.try_emplace(entryStem(entry.name), std::numeric_limits<std::time_t>::min()).first->second;
        latest = std::max(latest, entry.modified.value_or(std::numeric_limits<std::time_t>::min()));
    }
    for (const CacheFolders::Entry& entry : entries) {
        const QByteArray stem = entryStem(entry.name);
        const std::time_t latest = newest[stem];
        // The minimum is tested first, because subtracting it from now would overflow. A group
        // without any known time counts as stale.
        const bool stale = latest == std::numeric_limits<std::time_t>::min() || now - latest > NotebookFileCache::unusedLifetime;
        if (!keep.contains(stem) && stale)
            CacheFolders::removeEntry(folder, entry.name);
    }
}

void touchCacheFile(int folder, const QByteArray& name, const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ms / 1000);
    // The remainder of the milliseconds becomes nanoseconds: 1500 ms is 1 s and 500,000,000 ns.
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    ::utimensat(folder, name.constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

NotebookFileCache::CacheError::CacheError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind)
{
}

NotebookFileCache::CacheError NotebookFileCache::CacheError::quotaExceeded(qint64 needed, qint64 available)
{
    return CacheError(Kind::quotaExceeded,
                      QStringLiteral("This notebook's disk quota is full: its files need %1 more and %2 is free. "
                                     "Remove files from /work, or reset the environment, and run again.")
                          .arg(cacheByteCount(needed), cacheByteCount(available)));
}

NotebookFileCache::CacheError NotebookFileCache::CacheError::checksumMismatch(const QString& name)
{
    return CacheError(Kind::checksumMismatch, name + QStringLiteral(" did not download intact; run again to fetch it again."));
}

NotebookFileCache::CacheError NotebookFileCache::CacheError::downloadFailed(const QString& name, int status)
{
    return CacheError(Kind::downloadFailed, name + QStringLiteral(" could not be downloaded (HTTP %1); run again when online.").arg(status));
}

NotebookFileCache::NotebookFileCache(QString workFolder, qint64 quotaBytes, QNetworkAccessManager* session,
                                     DownloadURL downloadURL, QString stagingFolder)
    : workFolder_(std::move(workFolder)), quotaBytes_(quotaBytes), session_(session),
      downloadURL_(std::move(downloadURL)), stagingFolder_(std::move(stagingFolder))
{
}

QString NotebookFileCache::folder() const
{
    return workFolder_ + u'/' + folderPath;
}

QString NotebookFileCache::path(const FileCellSnapshot& file) const
{
    return folder() + u'/' + file.fileName();
}

bool NotebookFileCache::isTransferAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == u"http" && (host.isLoopback() || url.host() == u"localhost");
}

// The parameters are taken by value because the coroutine outlives the call that starts it; the
// cache object itself must live until the task ends.
QCoro::Task<void> NotebookFileCache::ensure(std::vector<FileCellSnapshot> files, QDateTime now) const
{
    const Descriptor cache = openCacheFolder(workFolder_, true);
    const Descriptor staging = openStagingFolder(stagingFolder_);
    const std::vector<FileCellSnapshot> unique = uniqueByDigest(files);
    std::vector<FileCellSnapshot> missing;
    qint64 needed = 0;
    for (const FileCellSnapshot& file : unique) {
        // Only the size is compared, which spares hashing each file on every run. A missing file
        // gives an empty optional, which never equals a size.
        if (CacheFolders::regularFileSize(cache.get(), file.fileName().toUtf8()) == file.bytes)
            continue;
        missing.push_back(file);
        // Bytes already in a partial are not needed again. A partial larger than its file counts
        // as 0 and not as a negative need that would hide another file's; fetch() deletes it.
        needed += std::max<qint64>(file.bytes - CacheFolders::regularFileSize(staging.get(), partialName(file)).value_or(0), 0);
    }
    std::sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) { return a.sha256 < b.sha256; });
    if (needed >= 1) {
        const Descriptor work = CacheFolders::openFolder(workFolder_);
        // Partials count as used here, which is why they were taken off the need above. With a
        // quota of 100, 60 in the work folder and a partial of 10 for a file of 30, 30 are
        // available and 20 needed, so the fetch goes ahead.
        const qint64 available = quotaBytes_ - CacheFolders::usage(work.get()) - CacheFolders::usage(staging.get());
        if (available < needed)
            throw CacheError::quotaExceeded(needed, std::max<qint64>(available, 0));
    }
    // One at a time, so files fetched before a failure stay in the cache and the next call skips
    // them.
    for (const FileCellSnapshot& file : missing)
        co_await fetch(file);
    // Files that were already present are touched as well, otherwise removeUnused() would see them
    // age while in use.
    for (const FileCellSnapshot& file : unique)
        touchCacheFile(cache.get(), file.fileName().toUtf8(), now);
}

QCoro::Task<void> NotebookFileCache::fetch(FileCellSnapshot file) const
{
    const Descriptor staging = openStagingFolder(stagingFolder_);
    const QByteArray partial = partialName(file);
    qint64 have = CacheFolders::regularFileSize(staging.get(), partial).value_or(0);
    if (have > file.bytes) {
        ::unlinkat(staging.get(), partial.constData(), 0);
        have = 0;
    }
    // A partial that is already full-sized skips the download and goes straight to the digest
    // check.
    if (have < file.bytes) {
        const QUrl url = co_await downloadURL_(file.fileId);
        // Checked before any request is made; the status 0 means no answer, and the message then
        // reads "HTTP 0".
        if (!isTransferAddress(url))
            throw CacheError::downloadFailed(file.name, 0);
        // The reply gets a file of its own, because only its status tells whether it holds the
        // whole file or just the rest.
        const QByteArray temporary = file.fileName().toUtf8() + ".download";
        const int status = co_await downloadToFile(session_, url, stagingFolder_ + u'/' + QString::fromUtf8(temporary), have);
        // 200 brings the whole file even when a rest was wanted, so it replaces the partial;
        // appending would double the start. 206 is taken only when there is a partial to continue.
        if (status == 200) {
            ::unlinkat(staging.get(), partial.constData(), 0);
            CacheFolders::move(staging.get(), temporary, staging.get(), partial);
        } else if (status == 206 && have > 0) {
            try {
                CacheFolders::append(staging.get(), temporary, partial);
            } catch (...) {
                ::unlinkat(staging.get(), temporary.constData(), 0);
                throw;
            }
        } else {
            ::unlinkat(staging.get(), temporary.constData(), 0);
            throw CacheError::downloadFailed(file.name, status);
        }
        ::unlinkat(staging.get(), temporary.constData(), 0);
    }
    const std::optional<QString> digest = co_await sha256OfFile(stagingFolder_ + u'/' + QString::fromUtf8(partial));
    if (!digest)
        throw UnixSockets::posixError(EIO, EIO);
    // This also catches a body of the wrong length, as no size is compared after the download. The
    // partial is deleted so that the next run starts afresh and does not resume from bad bytes.
    if (*digest != file.sha256.toLower()) {
        ::unlinkat(staging.get(), partial.constData(), 0);
        throw CacheError::checksumMismatch(file.name);
    }
    const Descriptor cache = openCacheFolder(workFolder_, true);
    const QByteArray name = file.fileName().toUtf8();
    // Clears whatever holds the name, such as a file of the wrong size, and only now that the
    // replacement has passed its check.
    CacheFolders::removeEntry(cache.get(), name);
    CacheFolders::move(staging.get(), partial, cache.get(), name);
}

void NotebookFileCache::removeUnused(const std::vector<FileCellSnapshot>& files, const QDateTime& now) const
{
    std::set<QByteArray> keep;
    for (const FileCellSnapshot& file : files)
        keep.insert(file.sha256.toUtf8());
    const std::time_t seconds = static_cast<std::time_t>(now.toSecsSinceEpoch());
    try {
        // The descriptor is a temporary that lives until the end of this statement, so it stays
        // open throughout the call. With create off, cleaning up does not make a cache folder.
        removeUnusedIn(openCacheFolder(workFolder_, false).get(), keep, seconds);
    } catch (const std::system_error&) {
    }
    // Each folder has its own try block, so an error in the cache does not keep the staging folder
    // from being cleaned.
    if (QFileInfo(stagingFolder_).isDir()) {
        try {
            removeUnusedIn(CacheFolders::openFolder(stagingFolder_).get(), keep, seconds);
        } catch (const std::system_error&) {
        }
    }
}

// Yields nothing when the count file is absent, too large, not a regular file or not valid JSON,
// so callers need a way to do without it.
std::optional<qint64> NotebookFileCache::exactRowCount(const FileCellSnapshot& file) const
{
    try {
        const Descriptor cache = openCacheFolder(workFolder_, false);
        // O_NONBLOCK keeps the open from hanging on a named pipe planted at the name, and
        // O_NOFOLLOW refuses a link; fstat() then looks at the very file that was opened.
        const Descriptor counts(::openat(cache.get(), (file.sha256 + QStringLiteral(".json")).toUtf8().constData(),
                                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (!counts.isOpen() || ::fstat(counts.get(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_size > maxRowCountFileBytes)
            return std::nullopt;
        // One byte more than allowed, so a file that grew after fstat() shows itself by filling it
        // and is refused.
        QByteArray text(maxRowCountFileBytes + 1, Qt::Uninitialized);
        const ssize_t count = ::read(counts.get(), text.data(), static_cast<std::size_t>(text.size()));
        if (count < 0 || count > maxRowCountFileBytes)
            return std::nullopt;
        text.truncate(count);
        const JSONValue counted = JSONValue::parse(text);
        const JSONValue* rowCount = counted["rowCount"];
        return rowCount ? rowCount->integer() : std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    } catch (const JSONValue::ParseError&) {
        return std::nullopt;
    }
}

} // namespace sandcell
