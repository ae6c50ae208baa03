// Cost of the transport over a bare QNetworkAccessManager: 2,000 authorised GETs with small JSON
// replies against the stand-in backend, each road in alternating blocks within one run.

#include "api/APIClient.h"
#include "api/TokenProvider.h"
#include "auth/KeychainTokenStore.h"
#include "core/JsonCoder.h"
#include "devserver/DevServer.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;

constexpr int requestCount = 2000;
// Each pass of the loop in run adds one block per road, so 2,000 requests take 20 passes and a
// slow stretch of the machine falls on both roads.
constexpr int blockSize = 100;
constexpr char token[] = "bench-token";
constexpr char path[] = "/api/private/mobile/bootstrap";

// Answers without suspending, so token work adds next to nothing to the transport's time.
class FixedTokenProvider final : public TokenProvider {
public:
    QCoro::Task<QString> validAccessToken() override { co_return QString::fromLatin1(token); }
    QCoro::Task<QString> refreshAfterUnauthorized() override { co_return QString::fromLatin1(token); }
    QCoro::Task<void> signalAuthFailure() override { co_return; }
};

// Sorts its own copy. With an even count it takes the upper middle value: index 1000 of 2,000. An
// empty vector has no such element, so callers pass at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<double> timeTransport(const APIClient& client)
{
    const auto start = Clock::now();
    const json::Json reply = co_await client.get<json::Json>(QString::fromLatin1(path));
    if (!reply.is_object())
        throw std::runtime_error("unexpected reply");
    co_return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The body is read but not parsed, so decoding the JSON counts towards the transport's time only.
QCoro::Task<double> timeBare(QNetworkAccessManager& manager, const QUrl& url)
{
    const auto start = Clock::now();
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + token);
    // deleteLater leaves the deletion to the event loop: the coroutine may resume inside the
    // reply's own finished signal, where deleting it at once is unsafe. The deleter also runs when
    // the empty reply throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(manager.get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    if (reply->readAll().isEmpty())
        throw std::runtime_error("empty reply");
    co_return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QCoro::Task<void> run(const std::string& baseURL)
{
    // Set before the builder and client exist, so they find the address whether it is read at
    // construction or per request.
    qputenv("KELDRA_API_BASE_URL", QByteArray::fromStdString(baseURL));
    auto tokens = std::make_shared<FixedTokenProvider>();
    auto builder = std::make_shared<RequestBuilder>(tokens, KeychainTokenStore::inMemoryStore());
    const APIClient client(std::make_shared<APITransport>(builder, tokens), builder);
    QNetworkAccessManager manager;
    const QUrl url(QString::fromStdString(baseURL) + QString::fromLatin1(path));

    for (int i = 0; i < 50; ++i) { // warm both connections
        co_await timeTransport(client);
        co_await timeBare(manager, url);
    }
    std::vector<double> transport;
    std::vector<double> bare;
    // Testing one vector is enough, as both grow by a block per pass. A count that is no multiple
    // of the block is overshot: 2,050 would give 2,100 of each.
    while (int(transport.size()) < requestCount) {
        for (int i = 0; i < blockSize; ++i)
            transport.push_back(co_await timeTransport(client));
        for (int i = 0; i < blockSize; ++i)
            bare.push_back(co_await timeBare(manager, url));
    }
    const double transportMedian = median(transport);
    const double bareMedian = median(bare);
    std::printf("transport_median_ms: %.4f\n", transportMedian);
    std::printf("qnam_median_ms: %.4f\n", bareMedian);
    std::printf("transport_overhead_ratio: %.4f\n", transportMedian / bareMedian);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    devserver::DevServer server({std::filesystem::path(data.path().toStdString()), 0});
    server.start();
    server.acceptToken(token);

    int exitCode = 0;
    // Starts the work once app.exec is running; a quit called before that would have no effect.
    QTimer::singleShot(0, [&] {
        // The lambda captures nothing and takes baseURL by value, because the closure and the
        // temporary string are gone once the coroutine first suspends. exitCode can be a
        // reference: main's frame waits in app.exec.
        [](std::string baseURL, int& exitCode) -> QCoro::Task<void> {
            try {
                co_await run(baseURL);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "bench_transport: %s\n", error.what());
                exitCode = 1;
            }
            // Outside the try, so a failed run also ends the event loop and main can return
            // exitCode.
            QCoreApplication::quit();
        }(server.baseURL(), exitCode);
    });
    app.exec();
    server.stop();
    return exitCode;
}
