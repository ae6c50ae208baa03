/*
 * Declares a network client that owns its Qt access manager as a member, so the manager is
 * destroyed with the client.
 */
#pragma once

#include "platform/NetworkEntries.h"

#include <QNetworkAccessManager>

namespace keldra {

// NetworkClient on one QNetworkAccessManager.
class QtNetworkClient final : public NetworkClient {
public:
    explicit QtNetworkClient(const Options& options);

    std::unique_ptr<Transfer> start(const NetworkRequest& request) override;
    void abortAll() override;
    void abortAllNow() override;
    void clearCacheAndCookies() override;
    int removeCookies(const QString& host) override;

private:
    QNetworkAccessManager manager_;
    // Const, so the choice is fixed for the life of the client.
    const bool refuseCookies_;
};

} // namespace keldra
