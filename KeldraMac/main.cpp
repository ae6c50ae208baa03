// Entry of the `keldra` executable. Until the window arrives it is a command: it sends one
// authorised GET to the backend (KELDRA_API_BASE_URL, else the configured server) and prints the
// reply. The token comes from KELDRA_DEV_TOKEN until browser sign-in is in place.

#include "api/APIClient.h"
#include "api/APIError.h"
#include "auth/KeychainTokenStore.h"
#include "auth/TokenProvider.h"
#include "core/Console.h"
#include "core/JsonCoder.h"
#include "logging/CrashReporter.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

using namespace keldra;

class EnvironmentTokenProvider final : public TokenProvider {
public:
    QCoro::Task<QString> validAccessToken() override
    {
        const QString token = qEnvironmentVariable("KELDRA_DEV_TOKEN");
        if (token.isEmpty())
            throw APIError::unauthorized();
        co_return token;
    }
    QCoro::Task<QString> refreshAfterUnauthorized() override
    {
        throw APIError::unauthorized();
        co_return QString();
    }
    QCoro::Task<void> signalAuthFailure() override { co_return; }
};

QCoro::Task<int> run(QString path)
{
    auto tokens = std::make_shared<EnvironmentTokenProvider>();
    auto builder = std::make_shared<RequestBuilder>(tokens, KeychainTokenStore::inMemoryStore());
    auto transport = std::make_shared<APITransport>(builder, tokens);
    const APIClient client(transport, builder);
    try {
        const json::Json reply = co_await client.get<json::Json>(path);
        std::puts(reply.dump(2).c_str());
        co_return 0;
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.userMessage()));
        co_return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    keldra::installConsoleMessageHandler();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldra"));
    const QStringList arguments = QCoreApplication::arguments();
    const QString path = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("/api/private/mobile/bootstrap");

    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](QString path, int& exitCode) -> QCoro::Task<void> {
            exitCode = co_await run(std::move(path));
            QCoreApplication::quit();
        }(path, exitCode);
    });
    app.exec();
    keldra::CrashReporter::shared().waitForPending();
    return exitCode;
}
