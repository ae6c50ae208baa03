#include "IntegrationService.h"

#include "ActionGateReturns.h"

#include "core/ServerEnvironment.h"

#include <QUrlQuery>

namespace keldra {

std::optional<IntegrationService::IntegrationProvider> IntegrationService::completedProvider;

std::optional<IntegrationService::IntegrationProvider> IntegrationService::providerFromRawValue(const QString& raw)
{
    if (raw == u"google")
        return IntegrationProvider::google;
    if (raw == u"linear")
        return IntegrationProvider::linear;
    return std::nullopt;
}

bool IntegrationService::handleCallback(const QUrl& url)
{
    if (url.scheme() != server_environment::oauthCallbackScheme() || url.host() != u"oauth")
        return false;
    const QString path = url.path();
    if (path != u"/complete" && !path.endsWith(u"/complete"))
        return false;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != u"provider")
            continue;
        if (const auto provider = providerFromRawValue(value))
            completedProvider = provider;
        break;
    }
    // A permission gate of an action ends on the same address; it is announced only when it
    // carries a complete return.
    if (const auto gateReturn = ActionGateReturn::fromUrl(url))
        ActionGateReturns::shared().post(*gateReturn);
    return true;
}

} // namespace keldra
