// Every request reads the token set: after a sign-in the keychain is asked for each item once, and
// what a renewal or a sign-out changes still reaches the keychain.

#include "api/APIClient.h"
#include "api/APIError.h"
#include "auth/OAuthTokenProvider.h"
#include "core/JsonCoder.h"
#include "support/AuthStateFixture.h"

#include <map>
#include <utility>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

constexpr char bootstrapPath[] = "/api/private/mobile/bootstrap";

// The real keychain, counting the reads of each item.
class ReadCountingKeychain final : public Keychain {
public:
    explicit ReadCountingKeychain(std::shared_ptr<Keychain> real) : real_(std::move(real)) {}

    QCoro::Task<std::optional<QString>> value(QString service, QString key) override
    {
        ++reads[{service, key}];
        co_return co_await real_->value(std::move(service), std::move(key));
    }
    QCoro::Task<void> setValue(QString service, QString key, QString value) override
    {
        co_await real_->setValue(std::move(service), std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString service, QString key) override
    {
        co_await real_->remove(std::move(service), std::move(key));
    }
    QCoro::Task<QStringList> services(QString prefix) override { co_return co_await real_->services(std::move(prefix)); }

    // The items of the service read more than once, with their counts.
    std::map<std::string, int> readAgain(const QString& service) const
    {
        std::map<std::string, int> again;
        for (const auto& [item, count] : reads) {
            if (item.first == service && count > 1)
                again.emplace(item.second.toStdString(), count);
        }
        return again;
    }

    std::map<std::pair<QString, QString>, int> reads;

private:
    std::shared_ptr<Keychain> real_;
};

class KeptTokenSetTest : public AuthStateFixture {
protected:
    void SetUp() override
    {
        AuthStateFixture::SetUp();
        real = keychain;
        counting = std::make_shared<ReadCountingKeychain>(real);
        keychain = counting;
        state = makeState();
        provider = std::make_shared<OAuthTokenProvider>(store, oauth, nullptr, clock, coalescer);
        builder = std::make_shared<RequestBuilder>(provider, store);
        client = std::make_unique<APIClient>(std::make_shared<APITransport>(builder, provider), builder);
    }

    void TearDown() override
    {
        keychain = real;
        AuthStateFixture::TearDown();
    }

    // Requests made all at once, as the views and syncs make them after a sign-in; answers how
    // many were answered.
    int burstOfRequests(int count)
    {
        std::vector<QCoro::Task<json::Json>> requests;
        for (int i = 0; i < count; ++i)
            requests.push_back(client->get<json::Json>(QString::fromLatin1(bootstrapPath)));
        int answered = 0;
        runTask(awaitAll(std::move(requests), answered), 120s);
        return answered;
    }

    static QCoro::Task<void> awaitAll(std::vector<QCoro::Task<json::Json>> requests, int& answered)
    {
        for (auto& request : requests) {
            co_await std::move(request);
            ++answered;
        }
    }

    std::optional<std::string> lastBearer() const
    {
        return server->requests("GET", bootstrapPath).back().header("Authorization");
    }

    // The set as the keychain holds it, read by a store of its own.
    std::optional<TokenStore::Tokens> storedSet(const QString& service)
    {
        return runTask(KeychainTokenStore(real, service, clock).load());
    }

    std::shared_ptr<Keychain> real;
    std::shared_ptr<ReadCountingKeychain> counting;
    std::shared_ptr<OAuthTokenProvider> provider;
    std::shared_ptr<RequestBuilder> builder;
    std::unique_ptr<APIClient> client;
};

TEST_F(KeptTokenSetTest, ASignInAndItsRequestsReadEachItemOnceAndARenewalIsStillStored)
{
    runTask(state->restore());
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user")));
    const Account account = *state->accountList().activeAccount();
    const QString service = account.keychainService;
    server->clearRequests();
    EXPECT_EQ(burstOfRequests(40), 40);
    EXPECT_FALSE(runTask(store->isExpiringSoon()));
    EXPECT_EQ(counting->readAgain(service), (std::map<std::string, int>{}));

    // Within the refresh margin the next request renews the set; the keychain holds the renewed one.
    const std::optional<TokenStore::Tokens> signedIn = storedSet(service);
    clock.advance(3400s);
    EXPECT_EQ(burstOfRequests(10), 10);
    EXPECT_EQ(tokenRequests(), 1);
    const std::optional<TokenStore::Tokens> renewed = storedSet(service);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->idToken, signedIn->idToken);
    EXPECT_EQ(renewed->expiresAt, clock.now() + 3600s);
    EXPECT_EQ(lastBearer(), "Bearer " + renewed->idToken.toStdString());
    EXPECT_EQ(runTask(store->load()), renewed);
    EXPECT_EQ(counting->readAgain(service), (std::map<std::string, int>{}));

    // Signed out, the kept set is gone with the keychain's.
    runTask(state->signOut(account));
    EXPECT_EQ(storedSet(service), std::nullopt);
    EXPECT_EQ(runTask(store->load(service)), std::nullopt);
    EXPECT_THROW(runTask(provider->validAccessToken()), APIError);
}

} // namespace
