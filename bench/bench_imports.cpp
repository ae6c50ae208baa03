// Importing a 50 MiB recording: digest, staging and upload through the stand-in (its own process,
// so that this process's memory is the client's alone), and reading a 1,000,000-byte VTT. Reports:
//   digest_ratio: our staged-file digest over a bare EVP SHA-256 of the same file (best of three);
//   staging_ratio: staging (checks, copy, digest, preview) over a bare copy plus a bare EVP digest;
//   upload_ratio: our upload of the staged file over a bare streamed QNetworkAccessManager PUT;
//   upload_rss_ratio: resident growth during our upload over the file's size;
//   parse_ratio: parseImportLines of the VTT over one pass of its cue-timing pattern across its lines.

#include "BenchStats.h"
#include "StandInProcess.h"

#include "api/APIClient.h"
#include "api/APITransport.h"
#include "api/RequestBuilder.h"
#include "api/catalog/ImportAPI.h"
#include "api/catalog/ImportUpload.h"
#include "auth/KeychainTokenStore.h"
#include "imports/ImportLineParser.h"
#include "imports/ImportStager.h"
#include "platform/FileDigest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <openssl/evp.h>
#include <unicode/regex.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace keldra;

// 52,428,800 bytes, an exact multiple of the 1 MiB block in writeRandom. The same number is
// declared as the import's byteCount and divides the memory growth, so the file on disk has to be
// exactly this long.
constexpr qint64 fileBytes = 50ll * 1024 * 1024;

bool writeRandom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Fifty whole blocks end exactly at fileBytes. A block size that does not divide it would
    // overshoot, and the file would be longer than the declared byteCount.
    for (qint64 written = 0; written < fileBytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block);
    }
    return true;
}

// Drives a coroutine to its end from plain code by spinning a nested event loop. A std::exception
// is printed and comes back as an empty optional, so callers test the result instead of catching.
template <class T>
std::optional<T> run(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    bool done = false;
    // The closure has a name because the coroutine reaches its captures through it after each
    // suspension; a temporary closure would be gone by then.
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench_imports: %s\n", error.what());
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    // A task that finishes without suspending has already called quit() on a loop that was not
    // running, which does nothing. Calling exec() then would never return, hence the flag.
    if (!done)
        loop.exec();
    return result;
}

// Gives a void task a value, since run() stores its result in std::optional<T> and T cannot be
// void. An exception passes through the co_await, so a failure still reaches run() and yields an
// empty optional.
QCoro::Task<bool> succeeded(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Calls the work three times and keeps the shortest time, so the work must be repeatable. Whatever
// it assigns to captured variables is left from the third call, which need not be the fastest.
template <class Work>
double bestOfThree(Work work)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, seconds(timer));
    }
    return best;
}

void bareDigest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    // read() gives 0 at the end of the file and -1 on an error; both end the loop.
    for (qint64 read; (read = file.read(piece.data(), piece.size())) > 0;)
        EVP_DigestUpdate(context, piece.constData(), std::size_t(read));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
}

// Both files close when the function returns, which flushes the target, so a bareDigest of the
// copy straight afterwards reads all that was written.
void bareCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile source(from);
    QFile target(to);
    source.open(QIODevice::ReadOnly);
    target.open(QIODevice::WriteOnly);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 read; (read = source.read(piece.data(), piece.size())) > 0;)
        target.write(piece.constData(), read);
}

// Seconds from issuing the PUT to its finished signal, or -1 unless the status is 2xx. With no
// HTTP response the status attribute is empty and reads as 0, so that gives -1 too.
double barePutSeconds(const ImportUploadAuthorization& upload, const QString& path)
{
    QNetworkAccessManager manager;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QNetworkRequest request{QUrl(upload.url)};
    request.setRawHeader("Content-Type", upload.contentType.toUtf8());
    QElapsedTimer timer;
    timer.start();
    // The manager reads the body from the open file while the loop runs, so the file has to
    // outlive the reply's finished signal.
    QNetworkReply* reply = manager.put(request, &file);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = seconds(timer);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status >= 200 && status < 300 ? elapsed : -1;
}

QString subtitleText()
{
    QString text = QStringLiteral("WEBVTT\n\n");
    for (int cue = 0; text.size() < 1'000'000; ++cue) {
        const int second = cue % 3600;
        text += QStringLiteral("%1:%2.000 --> %1:%3.500\nSpeaker %4: Line %5 of the long meeting, said out loud.\n\n")
                    .arg(second / 60, 2, 10, QChar(u'0'))
                    .arg(second % 60, 2, 10, QChar(u'0'))
                    .arg((second + 1) % 60, 2, 10, QChar(u'0'))
                    .arg(cue % 4)
                    .arg(cue);
    }
    // The text is plain ASCII, so 1,000,000 characters are also 1,000,000 bytes of UTF-8. The cut
    // may fall inside the last cue.
    return text.left(1'000'000);
}

void cuePatternPass(const QStringList& lines)
{
    UErrorCode status = U_ZERO_ERROR;
    // Compiled on the first call and kept, so of the three timed passes only the first includes
    // compilation.
    static icu::RegexPattern* pattern = icu::RegexPattern::compile(
        icu::UnicodeString(uR"(^\s*((?:\d{1,2}:)?\d{1,2}:\d{2}[.,]\d{1,3})\s*-->\s*((?:\d{1,2}:)?\d{1,2}:\d{2}[.,]\d{1,3}))"), 0,
        status);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    int found = 0;
    for (const QString& line : lines) {
        // A read-only alias of the line's own UTF-16 buffer, so no copying enters the reference
        // time. The matcher refers to this text, so it is reset to the new alias before each
        // search.
        const icu::UnicodeString text(false, reinterpret_cast<const char16_t*>(line.utf16()), int32_t(line.size()));
        matcher->reset(text);
        // find() accepts text after the timing, which matches() would not. The leading ^ still
        // ties the match to the start of the line, so a line counts once at most.
        found += matcher->find(status) ? 1 : 0;
    }
    if (found == 0)
        std::fprintf(stderr, "bench_imports: the reference pass found no cue\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Declared after home and therefore destroyed before it: on an early return QProcess kills the
    // child before the temporary folder is removed.
    QProcess standIn;
    const QString baseURL = bench::startStandIn(standIn, home.path() + QStringLiteral("/server"));
    if (baseURL.isEmpty()) {
        std::fprintf(stderr, "bench_imports: the stand-in did not start\n");
        return 1;
    }
    qputenv("KELDRA_API_BASE_URL", baseURL.toUtf8());
    const QString path = home.path() + QStringLiteral("/recording.m4a");
    if (!writeRandom(path)) {
        std::fprintf(stderr, "bench_imports: the file could not be written\n");
        return 1;
    }

    QString digest;
    const double ours = bestOfThree([&] { digest = fileSha256Hex(path); });
    const double bare = bestOfThree([&] { bareDigest(path); });

    const ImportStager stager(home.path() + QStringLiteral("/staging"));
    std::optional<StagedImportFile> staged;
    const double staging = bestOfThree([&] {
        // Each round stages under a new identifier. The variable is overwritten every time, so the
        // last round's result is the one uploaded below, and a failure in that round leaves it
        // empty.
        staged = run(stager.stage(path, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    });
    const QString copy = home.path() + QStringLiteral("/copy.m4a");
    const double copyAndDigest = bestOfThree([&] {
        bareCopy(path, copy);
        bareDigest(copy);
    });
    if (!staged) {
        std::fprintf(stderr, "bench_imports: staging failed\n");
        return 1;
    }

    auto tokens = std::make_shared<bench::StandInTokens>();
    auto builder = std::make_shared<RequestBuilder>(tokens, std::make_shared<KeychainTokenStore>(nullptr));
    const APIClient client(std::make_shared<APITransport>(builder, tokens), builder);
    // Creates a draft under a new identifier and returns its upload address. The result is empty
    // both when the request fails and when the reply carries no upload.
    const auto authorize = [&](const QString& sha256) {
        CreateImportRequest request;
        request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request.kind = ImportKind::audio;
        request.filename = QStringLiteral("recording.m4a");
        request.byteCount = fileBytes;
        request.sha256 = sha256;
        const auto created = run(ImportAPI(client).createImport(request));
        return created && created->upload ? created->upload : std::nullopt;
    };
    // Two drafts of their own digests, so that neither is a duplicate of the other.
    const auto bareAddress = authorize(QString(64, u'a'));
    const auto ourAddress = authorize(staged->sha256);
    if (!bareAddress || !ourAddress) {
        std::fprintf(stderr, "bench_imports: no upload address\n");
        return 1;
    }
    // Runs before the memory baseline is read, so whatever the network classes keep resident after
    // this transfer is already in the baseline and not charged to our upload.
    const double barePut = barePutSeconds(*bareAddress, path);

    const double residentBefore = bench::statusMegabytes("VmRSS");
    double residentPeak = residentBefore;
    QTimer sampler;
    // The timer fires only while an event loop runs, here the one inside run(). Samples are about
    // 5 ms apart at best, and a shorter peak can fall between them.
    QObject::connect(&sampler, &QTimer::timeout, [&] { residentPeak = std::max(residentPeak, bench::statusMegabytes("VmRSS")); });
    sampler.start(5);
    QElapsedTimer uploadTimer;
    uploadTimer.start();
    const auto uploaded = run(succeeded(uploadImportFile(staged->stagedPath, *ourAddress)));
    const double upload = seconds(uploadTimer);
    sampler.stop();
    residentPeak = std::max(residentPeak, bench::statusMegabytes("VmRSS"));
    // barePut is -1 after a failed reference, which would otherwise turn the ratio negative.
    if (!uploaded || barePut <= 0) {
        std::fprintf(stderr, "bench_imports: an upload failed\n");
        return 1;
    }

    const QString vtt = subtitleText();
    // Split before the clock starts, so the reference time covers matching alone.
    const QStringList lines = vtt.split(u'\n');
    std::size_t parsedLines = 0;
    const double parse = bestOfThree([&] { parsedLines = parseImportLines(vtt).size(); });
    const double pass = bestOfThree([&] { cuePatternPass(lines); });
    std::fprintf(stderr, "bench_imports: %zu cues; digest %.3f s (EVP %.3f s), staging %.3f s (copy+EVP %.3f s), "
                         "upload %.3f s (bare %.3f s), parse %.3f s (pattern pass %.3f s)\n",
                 parsedLines, ours, bare, staging, copyAndDigest, upload, barePut, parse, pass);

    standIn.terminate();
    standIn.waitForFinished(10000);
    std::printf("digest_ratio: %.3f\n", ours / bare);
    std::printf("staging_ratio: %.3f\n", staging / copyAndDigest);
    std::printf("upload_ratio: %.3f\n", upload / barePut);
    // Both sides are in megabytes: growth of 3 over the 50 of the file prints 0.060.
    std::printf("upload_rss_ratio: %.3f\n", (residentPeak - residentBefore) / (double(fileBytes) / (1024.0 * 1024.0)));
    std::printf("parse_ratio: %.3f\n", parse / pass);
    return 0;
}
