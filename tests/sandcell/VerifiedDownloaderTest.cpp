#include "RuntimeStandIn.h"
#include "support/RunTask.h"

#include <QDir>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace sandcell;
using namespace sandcell::test;
using keldra::test::runTask;
using DownloadError = VerifiedDownloader::DownloadError;

namespace {

class VerifiedDownloaderTest : public ::testing::Test {
protected:
    RuntimeStandIn standIn;
    QTemporaryDir root;
    // These initialisers run in declaration order, so root must stay above to, and to above
    // partial.
    QString to = root.filePath("kernels/abc/vmlinux");
    QString partial = to + ".partial";
    VerifiedDownloader downloader{VerifiedDownloader::makeSession()};
    std::vector<qint64> deltas;

    QString fetch(const QUrl& url, const QString& sha256, qint64 size)
    {
        return runTask(downloader.fetch(url, to, sha256, size, {}, [this](qint64 delta) { deltas.push_back(delta); }));
    }
    // The error the fetch ends with.
    template <class Error>
    Error failure(const QUrl& url, const QString& sha256, qint64 size)
    {
        try {
            fetch(url, sha256, size);
        } catch (const Error& error) {
            return error;
        }
        throw std::runtime_error("the download did not fail as expected");
    }
    // Deltas may be negative, so the sum is the net progress: 2000, -2000 and 5000 make 5000.
    qint64 reported() const { return std::accumulate(deltas.begin(), deltas.end(), qint64(0)); }
    // One entry for each GET, with an empty string for a request without a Range header, so the
    // length of the list is also the number of requests.
    std::vector<std::string> ranges()
    {
        std::vector<std::string> sent;
        for (const auto& request : standIn.server->requests("GET", "/runtime/vmlinux"))
            sent.push_back(request.header("Range").value_or(""));
        return sent;
    }
    void leavePartial(const QByteArray& bytes)
    {
        // The folder is otherwise made by the first fetch, and the file cannot be written before
        // it exists.
        QDir().mkpath(QFileInfo(partial).path());
        writeWholeFile(partial, bytes);
    }
};

TEST_F(VerifiedDownloaderTest, AFreshDownloadIsCheckedAndTakesItsName)
{
    const QByteArray body = patternBytes(600000);
    const QUrl url = standIn.serve("vmlinux", body);
    EXPECT_EQ(fetch(url, sha256Hex(body), body.size()), to);
    EXPECT_EQ(readWholeFile(to), body);
    EXPECT_FALSE(QFileInfo::exists(partial));
    // The empty partial file, the start from zero, then each flush of the whole buffer once it holds
    // 256 KiB, however the body arrives, and the rest.
    ASSERT_GE(deltas.size(), 3u);
    EXPECT_EQ(deltas[0], 0);
    EXPECT_EQ(deltas[1], 0);
    EXPECT_EQ(reported(), body.size());
    // The last delta is left out because it is the remainder and may be small: with flushes of
    // exactly 262144 bytes, 600000 splits into 262144, 262144 and 75712.
    for (std::size_t i = 2; i + 1 < deltas.size(); ++i)
        EXPECT_GE(deltas[i], VerifiedDownloader::flushBytes);
    const auto sent = standIn.server->requests("GET", "/runtime/vmlinux");
    ASSERT_EQ(sent.size(), 1u);
    // A compressed answer would have other bytes and another length than the pinned ones.
    EXPECT_EQ(sent[0].header("Accept-Encoding"), "identity");
    EXPECT_FALSE(sent[0].header("Range"));

    // Trusted from then on: no request, no check, no report.
    writeWholeFile(to, "changed");
    // Cleared so that the empty list below speaks for the second fetch alone.
    deltas.clear();
    EXPECT_EQ(fetch(url, sha256Hex(body), body.size()), to);
    EXPECT_EQ(readWholeFile(to), "changed");
    EXPECT_TRUE(deltas.empty());
    EXPECT_EQ(ranges().size(), 1u);
}

TEST_F(VerifiedDownloaderTest, PartialFilesThatAreCompleteOrTooLongNeedNoRangedRequest)
{
    const QByteArray body = patternBytes(1000);
    const QUrl url = standIn.serve("vmlinux", body);

    // Empty and pinned: nothing is asked for.
    EXPECT_EQ(runTask(downloader.fetch(url, to, sha256Hex({}), 0)), to);
    EXPECT_EQ(QFileInfo(to).size(), 0);
    // A file under the final name ends a fetch at once, so it has to go before each further case.
    QFile::remove(to);

    leavePartial(body);
    // The checksum is given in upper case to show that case does not matter. The full partial file
    // counts as 1000 bytes of progress and needs no request.
    EXPECT_EQ(fetch(url, sha256Hex(body).toUpper(), body.size()), to);
    EXPECT_EQ(deltas, std::vector<qint64>{1000});
    QFile::remove(to);

    leavePartial(patternBytes(1000, 9));
    // The size is right but the content is not. The error carries the expected checksum as it was
    // given, still in upper case, and the partial file is deleted so that a later fetch does not
    // resume from it.
    const auto wrong = failure<DownloadError>(url, sha256Hex(body).toUpper(), body.size());
    EXPECT_EQ(wrong, DownloadError::mismatch(sha256Hex(body).toUpper(), sha256Hex(patternBytes(1000, 9)), 1000));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_TRUE(ranges().empty());

    leavePartial(patternBytes(1500));
    EXPECT_EQ(fetch(url, sha256Hex(body), body.size()), to);
    EXPECT_EQ(readWholeFile(to), body);
    // 1500 bytes cannot be the start of a 1000-byte file, so they are dropped and the file is
    // asked for whole. This is the one request of the test so far.
    EXPECT_EQ(ranges(), std::vector<std::string>{""});
}

TEST_F(VerifiedDownloaderTest, ADroppedTransferResumesFromWhatReachedTheDisk)
{
    const QByteArray body = patternBytes(600000);
    const QUrl url = standIn.serve("vmlinux", body);
    keldra::devserver::Fault drop;
    drop.dropAfterBytes = 300000;
    standIn.server->failNext("GET", "/runtime/vmlinux", drop);
    const auto lost = failure<VerifiedDownloader::TransferError>(url, sha256Hex(body), body.size());
    EXPECT_EQ(std::string(lost.what()), "The download of vmlinux failed: the connection was lost.");
    // The 300000 bytes reach the disk as one flush of 262144 and a rest of 37856 written when the
    // connection fails. Without that last write the next attempt would resume from 262144.
    EXPECT_EQ(QFileInfo(partial).size(), 300000);
    EXPECT_EQ(deltas, (std::vector<qint64>{0, 0, VerifiedDownloader::flushBytes, 300000 - VerifiedDownloader::flushBytes}))
        << "nothing on disk, nothing to take back on the 200, one whole flush, then the rest on the failure";

    EXPECT_EQ(fetch(url, sha256Hex(body), body.size()), to);
    EXPECT_EQ(readWholeFile(to), body);
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=300000-"}));
    // Progress over both fetches: 300000 received before the drop, the same 300000 counted again
    // as the second fetch finds them, and the 300000 that were left.
    EXPECT_EQ(reported(), 300000 + 300000 + 300000);
}

TEST_F(VerifiedDownloaderTest, AServerThatIgnoresTheRangeIsCountedAgainFromZero)
{
    const QByteArray body = patternBytes(5000);
    const QUrl url = standIn.serve("vmlinux", body);
    leavePartial(body.left(2000));
    standIn.registry().ignoreRange(true);
    EXPECT_EQ(fetch(url, sha256Hex(body), body.size()), to);
    // The partial file is credited first, taken back when the answer starts from zero, and
    // followed by the whole body.
    EXPECT_EQ(deltas, (std::vector<qint64>{2000, -2000, 5000}));
    EXPECT_EQ(readWholeFile(to), body);
}

TEST_F(VerifiedDownloaderTest, AnswersThatCannotBeTheFileAreRefused)
{
    const QByteArray body = patternBytes(600000);
    const QUrl url = standIn.serve("vmlinux", body);

    standIn.registry().answerPartialUnasked(true);
    // A 206 to a request without a range is refused before anything is written, so the partial
    // file stays behind empty.
    EXPECT_EQ(failure<DownloadError>(url, sha256Hex(body), body.size()), DownloadError::http(206, url));
    EXPECT_TRUE(QFileInfo::exists(partial));
    EXPECT_EQ(QFileInfo(partial).size(), 0);
    standIn.registry().answerPartialUnasked(false);

    // Past the size at the first 256 KiB flush that passes it: nothing of that flush is written,
    // and the error carries the length it would have reached.
    deltas.clear();
    const DownloadError tooLarge = failure<DownloadError>(url, sha256Hex(body), 300000);
    // With a size of 300000, the first flush of 262144 fits and is reported. The second would
    // reach 524288, so it is not written and that length goes into the error.
    EXPECT_EQ(tooLarge, DownloadError::tooLarge(2 * VerifiedDownloader::flushBytes));
    EXPECT_EQ(reported(), VerifiedDownloader::flushBytes);
    EXPECT_FALSE(QFileInfo::exists(partial));

    // A body that ends normally but too early is judged by checksum, not as a lost connection: the
    // error gives the 1000 bytes received, and the partial file is removed.
    const QByteArray shorter = body.left(1000);
    const QUrl cut = standIn.serve("vmlinux", shorter);
    EXPECT_EQ(failure<DownloadError>(cut, sha256Hex(body), body.size()),
              DownloadError::mismatch(sha256Hex(body), sha256Hex(shorter), 1000));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_FALSE(QFileInfo::exists(to));
}

TEST_F(VerifiedDownloaderTest, ErrorsNameTheFileButNeverTheAddress)
{
    // The query of an address can carry a signature, so messages use the last part of the path and
    // leave the rest out.
    const QUrl signedURL(standIn.runtimeURL("missing").toString() + "?X-Signature=secret-token");
    const auto missing = failure<DownloadError>(signedURL, sha256Hex({}), 10);
    EXPECT_EQ(missing.description(), "The download of missing failed (HTTP 404).");
    EXPECT_EQ(missing, DownloadError::http(404, signedURL));

    const QUrl refused("http://127.0.0.1:1/runtime/vmlinux?X-Signature=secret-token");
    const auto unreachable = failure<VerifiedDownloader::TransferError>(refused, sha256Hex({}), 10);
    EXPECT_EQ(std::string(unreachable.what()), "The download of vmlinux failed: the server refused the connection.");
    EXPECT_EQ(DownloadError::mismatch("E", "e", 3).description(),
              "A download didn't match its pinned checksum (expected E, got e, 3 bytes); it was discarded.");
    // A manifest's names and checksums are taken as they stand.
    EXPECT_EQ(DownloadError::http(500, QUrl(QStringLiteral("http://127.0.0.1/runtime/a%251.img"))).description(),
              "The download of a%1.img failed (HTTP 500).");
    EXPECT_EQ(DownloadError::mismatch("E%2", "e", 3).description(),
              "A download didn't match its pinned checksum (expected E%2, got e, 3 bytes); it was discarded.");
    EXPECT_EQ(DownloadError::tooLarge(7).description(), "A download was larger than expected (7 bytes); it was discarded.");
}

} // namespace
