#include "TestBackend.h"

#include "platform/URLSession.h"


namespace keldra::test {

TestBackend::TestBackend(std::chrono::milliseconds requestTimeout,
                         std::function<std::chrono::system_clock::time_point()> serverClock)
    : tokens(std::make_shared<FakeTokenProvider>(QString::fromLatin1(initialToken))),
      tokenStore(std::make_shared<FakeTokenStore>())
{
    devserver::DevServer::Options options{std::filesystem::path(data_.path().toStdString()), 0};
    options.clock = std::move(serverClock);
    server_ = std::make_unique<devserver::DevServer>(std::move(options));
    server_->start();
    server_->acceptToken(initialToken);
    tokens->onRefresh = [this](const QString& token) { server_->acceptToken(token.toStdString()); };
    pointAt(QUrl(QString::fromStdString(server_->baseURL())));

    builder_ = std::make_shared<RequestBuilder>(tokens, tokenStore, requestTimeout);
    // A session of its own, so that what this backend's requests leave running ends with it.
    session_ = std::make_shared<URLSession>();
    transport_ = std::make_shared<APITransport>(builder_, tokens, session_);
    client_ = std::make_shared<APIClient>(transport_, builder_);
}

TestBackend::~TestBackend()
{
    // Requests still in flight end now, while the transport and client they resume into exist;
    // otherwise their replies would arrive inside the next test, after both are gone.
    session_->client().abortAllNow();
    qunsetenv("KELDRA_API_BASE_URL");
    server_->stop();
}

void TestBackend::pointAt(const QUrl& baseURL)
{
    qputenv("KELDRA_API_BASE_URL", baseURL.toString().toUtf8());
}

} // namespace keldra::test
