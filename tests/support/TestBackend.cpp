#include "TestBackend.h"

namespace keldra::test {

TestBackend::TestBackend(std::chrono::milliseconds requestTimeout)
    : tokens(std::make_shared<FakeTokenProvider>(QString::fromLatin1(initialToken))),
      tokenStore(std::make_shared<FakeTokenStore>())
{
    server_ = std::make_unique<devserver::DevServer>(
        devserver::DevServer::Options{std::filesystem::path(data_.path().toStdString()), 0});
    server_->start();
    server_->acceptToken(initialToken);
    tokens->onRefresh = [this](const QString& token) { server_->acceptToken(token.toStdString()); };
    pointAt(QUrl(QString::fromStdString(server_->baseURL())));

    builder_ = std::make_shared<RequestBuilder>(tokens, tokenStore, requestTimeout);
    transport_ = std::make_shared<APITransport>(builder_, tokens);
    client_ = std::make_shared<APIClient>(transport_, builder_);
}

TestBackend::~TestBackend()
{
    qunsetenv("KELDRA_API_BASE_URL");
    server_->stop();
}

void TestBackend::pointAt(const QUrl& baseURL)
{
    qputenv("KELDRA_API_BASE_URL", baseURL.toString().toUtf8());
}

} // namespace keldra::test
