#pragma once

#include "FakeTokenProvider.h"
#include "api/APIClient.h"
#include "devserver/DevServer.h"

#include <QTemporaryDir>

#include <memory>

namespace keldra::test {

// The stand-in backend started in-process on a free port with a fresh folder, and the program's
// client pointed at it ("KELDRA_API_BASE_URL") with a token the server accepts.
class TestBackend {
public:
    static constexpr char initialToken[] = "token-initial";

    explicit TestBackend(std::chrono::milliseconds requestTimeout = std::chrono::seconds(60),
                         std::function<std::chrono::system_clock::time_point()> serverClock = {});
    ~TestBackend();

    // Points the client at another base URL (a fault server, say) for the rest of the test.
    void pointAt(const QUrl& baseURL);

    devserver::DevServer& server() { return *server_; }
    APIClient& client() { return *client_; }
    // For models that keep the client: work they leave running holds it past the test's end.
    std::shared_ptr<APIClient> sharedClient() const { return client_; }
    APITransport& transport() { return *transport_; }
    RequestBuilder& builder() { return *builder_; }

    std::shared_ptr<FakeTokenProvider> tokens;
    std::shared_ptr<FakeTokenStore> tokenStore;

private:
    QTemporaryDir data_;
    std::unique_ptr<devserver::DevServer> server_;
    std::shared_ptr<RequestBuilder> builder_;
    std::shared_ptr<URLSession> session_;
    std::shared_ptr<APITransport> transport_;
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra::test
