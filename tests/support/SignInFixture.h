#pragma once

#include "auth/KeychainTokenStore.h"
#include "auth/OAuthService.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace keldra::test {

// Stands in for the system browser: follows the sign-in server's redirects over HTTP and hands
// the final callback address to the service, as the URL handler would. Can refuse to start.
class FollowingBrowser {
public:
    OAuthService::OpenBrowser opener()
    {
        return [this](const QUrl& url) {
            opened.push_back(url);
            if (startFailures > 0) {
                --startFailures;
                return false;
            }
            if (follows)
                follow(url);
            return true;
        };
    }

    void follow(const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager_.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
            reply->deleteLater();
            lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty())
                return;
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (next.scheme() == u"http")
                follow(next);
            else if (service)
                service->handleCallbackURL((rewriteCallback ? rewriteCallback(next) : next).toString(QUrl::FullyEncoded));
        });
    }

    OAuthService* service = nullptr;
    std::vector<QUrl> opened;
    int startFailures = 0;
    bool follows = true;
    int lastStatus = 0;
    std::function<QUrl(const QUrl&)> rewriteCallback;

private:
    QNetworkAccessManager manager_;
};

// The stand-in backend on a free port with the client pointed at it, the real Secret Service
// keychain, a token store on a service of this test's own, and a sign-in service that uses the
// following browser.
class SignInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<devserver::DevServer>(
            devserver::DevServer::Options{std::filesystem::path(data.path().toStdString()), 0, {}, shapes});
        server->start();
        baseURL = QUrl(QString::fromStdString(server->baseURL()));
        qputenv("KELDRA_API_BASE_URL", baseURL.toString().toUtf8());
        store = std::make_shared<KeychainTokenStore>(keychain, service, clock);
        oauth = std::make_shared<OAuthService>(nullptr, browser.opener());
        browser.service = oauth.get();
    }

    void TearDown() override
    {
        runTask(store->clear(service));
        qunsetenv("KELDRA_API_BASE_URL");
        server->stop();
    }

    static QString uniqueService()
    {
        return QStringLiteral("ai.keldraapp.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // A set as the program stores it after a sign-in, expiring as given.
    TokenStore::Tokens signIn(std::optional<Timestamp> expiresAt)
    {
        const OAuthTokenResponse reply = runTask(oauth->signIn(baseURL, false, false));
        TokenStore::Tokens tokens{.idToken = reply.idToken.value_or(QString()),
                                  .accessToken = reply.accessToken,
                                  .refreshToken = reply.refreshToken.value_or(QString()),
                                  .expiresAt = expiresAt};
        runTask(store->save(tokens));
        return tokens;
    }

    int tokenRequests() const { return int(server->requests("POST", "/auth/oauth2/token").size()); }

    QTemporaryDir data;
    // The stand-in's shape service; a test may change it before SetUp.
    devserver::ShapeServiceOptions shapes;
    std::unique_ptr<devserver::DevServer> server;
    QUrl baseURL;
    TestClock clock;
    std::shared_ptr<Keychain> keychain = std::make_shared<SecretServiceKeychain>();
    QString service = uniqueService();
    std::shared_ptr<KeychainTokenStore> store;
    FollowingBrowser browser;
    std::shared_ptr<OAuthService> oauth;
};

} // namespace keldra::test
