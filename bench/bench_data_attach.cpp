// Attaching a 256 MiB data file to a notebook through the stand-in (its own process, so that this
// process's memory is the client's alone). Reports:
//   sha256_ratio: our digest time over `sha256sum` of the same file (best of three each);
//   upload_ratio: our upload throughput over a bare QNetworkAccessManager PUT of the same file to the
//     same stand-in; our upload time is the attach up to its final progress, less our digest time;
//   attach_rss_growth_mb: the highest resident size seen during the attach over the size before it.

#include "BenchStats.h"
#include "StandInProcess.h"

#include "api/APIClient.h"
#include "api/APITransport.h"
#include "api/RequestBuilder.h"
#include "api/TokenProvider.h"
#include "api/catalog/NotebookFileEndpoints.h"
#include "auth/KeychainTokenStore.h"
#include "chat/NotebookDataAttach.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace keldra;

constexpr qint64 fileBytes = 256ll * 1024 * 1024;

// A CSV of random numbers, so that no layer can compress it.
bool writeData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("a,b,c,d\n");
    QByteArray block;
    auto* random = QRandomGenerator::global();
    while (file.size() < fileBytes) {
        block.clear();
        for (int i = 0; i < 16384; ++i)
            block += QByteArray::number(random->generate()) + ',' + QByteArray::number(random->generate()) + ','
                + QByteArray::number(random->generate()) + ',' + QByteArray::number(random->generate()) + '\n';
        file.write(block.left(static_cast<qsizetype>(std::min<qint64>(block.size(), fileBytes - file.size()))));
    }
    return true;
}

template <class T>
std::optional<T> run(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            std::fprintf(stderr, "bench_data_attach: %s\n",
                         qPrintable(NotebookDataAttach::failureMessage(std::current_exception())));
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
    return result;
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double sha256sumSeconds(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    process.waitForFinished(-1);
    return seconds(timer);
}

// The bare PUT: the file streamed to a signed address with nothing else around it.
double barePutSeconds(const QUrl& address, const QString& contentType, const QString& path)
{
    QNetworkAccessManager manager;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QNetworkRequest request(address);
    request.setRawHeader("Content-Type", contentType.toUtf8());
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = manager.put(request, &file);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = seconds(timer);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status >= 200 && status < 300 ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcess standIn;
    const QString baseURL = bench::startStandIn(standIn, home.path() + QStringLiteral("/server"));
    if (baseURL.isEmpty()) {
        std::fprintf(stderr, "bench_data_attach: the stand-in did not start\n");
        return 1;
    }
    qputenv("KELDRA_API_BASE_URL", baseURL.toUtf8());
    const QString path = home.path() + QStringLiteral("/data.csv");
    if (!writeData(path)) {
        std::fprintf(stderr, "bench_data_attach: the data file could not be written\n");
        return 1;
    }

    double ours = 1e9;
    double reference = 1e9;
    QString digest;
    for (int round = 0; round < 3; ++round) {
        reference = std::min(reference, sha256sumSeconds(path));
        QElapsedTimer timer;
        timer.start();
        digest = NotebookDataAttach::sha256Hex(path);
        ours = std::min(ours, seconds(timer));
    }

    auto tokens = std::make_shared<bench::StandInTokens>();
    auto builder = std::make_shared<RequestBuilder>(tokens, std::make_shared<KeychainTokenStore>(nullptr));
    const APIClient client(std::make_shared<APITransport>(builder, tokens), builder);

    // An address of its own for the bare PUT: announced, never completed, so the attach uploads again.
    const auto announced = run(NotebookFileEndpoints(client).startFile(
        QStringLiteral("bench-bare"), NotebookFileStartRequest{QStringLiteral("data.csv"), fileBytes, digest}));
    if (!announced || !announced->uploadUrl || !announced->contentType) {
        std::fprintf(stderr, "bench_data_attach: no upload address\n");
        return 1;
    }
    const double bare = barePutSeconds(QUrl(*announced->uploadUrl), *announced->contentType, path);
    if (bare <= 0) {
        std::fprintf(stderr, "bench_data_attach: the bare upload failed\n");
        return 1;
    }

    const double residentBefore = bench::statusMegabytes("VmRSS");
    double residentPeak = residentBefore;
    double finished = 0;
    QElapsedTimer attachTimer;
    attachTimer.start();
    const auto attached = run(NotebookDataAttach::attach(QUrl::fromLocalFile(path), QStringLiteral("bench-notebook"),
        client, [&](double fraction) {
            residentPeak = std::max(residentPeak, bench::statusMegabytes("VmRSS"));
            if (fraction >= 1.0)
                finished = seconds(attachTimer);
        }));
    residentPeak = std::max(residentPeak, bench::statusMegabytes("VmRSS"));
    if (!attached || finished <= 0) {
        std::fprintf(stderr, "bench_data_attach: the attach failed\n");
        return 1;
    }
    const double upload = std::max(finished - ours, 1e-6);
    std::fprintf(stderr,
                 "bench_data_attach: %s; digest %.3f s (sha256sum %.3f s), upload %.3f s (bare %.3f s), "
                 "peak resident %.1f MB\n",
                 qPrintable(attached->shape), ours, reference, upload, bare, bench::statusMegabytes("VmHWM"));

    standIn.terminate();
    standIn.waitForFinished(10000);
    std::printf("digest_s: %.3f\n", ours);
    std::printf("sha256sum_s: %.3f\n", reference);
    std::printf("sha256_ratio: %.3f\n", ours / reference);
    std::printf("upload_s: %.3f\n", upload);
    std::printf("bare_upload_s: %.3f\n", bare);
    std::printf("upload_ratio: %.3f\n", bare / upload);
    std::printf("attach_rss_growth_mb: %.1f\n", residentPeak - residentBefore);
    return 0;
}
