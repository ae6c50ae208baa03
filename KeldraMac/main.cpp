// Entry of the `keldra` executable. Until the window arrives it is a command: it sends one
// authorised GET to the backend (KELDRA_API_BASE_URL, else the configured server) and prints the
// reply. The token comes from KELDRA_DEV_TOKEN until browser sign-in is in place.
// Started with one of the program's own links (the desktop entry's URL handler), it hands the link
// to the running instance and exits.

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/ServerEnvironment.h"
#include "auth/KeychainTokenStore.h"
#include "auth/TokenProvider.h"
#include "core/Console.h"
#include "core/JsonCoder.h"
#include "logging/CrashReporter.h"
#include "platform/SingleInstance.h"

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

bool isOwnLink(const QString& argument)
{
    return argument.startsWith(server_environment::oauthCallbackScheme() + u':', Qt::CaseInsensitive);
}

// The link may carry a sign-in code: no message quotes it.
QCoro::Task<int> handOffLink(QString argument)
{
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid()) {
        std::fputs("keldra: the link is not a valid address.\n", stderr);
        co_return 1;
    }
    // Named values, not temporaries inside the co_await expression: g++ 12 rejects those.
    SingleInstance::Message message;
    message.urls.append(url);
    const bool taken = co_await SingleInstance::handOff(std::move(message));
    if (taken)
        co_return 0;
    std::fputs("keldra: no running instance took the link; start Keldra, then open the link again.\n", stderr);
    co_return 1;
}

} // namespace

int main(int argc, char** argv)
{
    keldra::installConsoleMessageHandler();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldra"));
    const QStringList arguments = QCoreApplication::arguments();
    const QString argument = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("/api/private/mobile/bootstrap");

    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](QString argument, int& exitCode) -> QCoro::Task<void> {
            // Not a conditional expression of two tasks: g++ 12 miscompiles that in a coroutine.
            if (isOwnLink(argument))
                exitCode = co_await handOffLink(std::move(argument));
            else
                exitCode = co_await run(std::move(argument));
            QCoreApplication::quit();
        }(argument, exitCode);
    });
    app.exec();
    keldra::CrashReporter::shared().waitForPending();
    return exitCode;
}
