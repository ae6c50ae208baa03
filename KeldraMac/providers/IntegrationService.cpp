#include "IntegrationService.h"

#include "ActionGateReturns.h"
#include "LoopbackRedirect.h"

#include "core/ServerEnvironment.h"

#include <QDesktopServices>
#include <QStringList>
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

std::optional<QUrl> IntegrationService::actionGateConnectURL(const QString& accessToken,
                                                             const std::vector<QString>& scopes, const QString& resume)
{
    if (!ActionGateReturn::isValidResume(resume) || scopes.empty())
        return std::nullopt;
    QUrl url = server_environment::currentBaseURL();
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    url.setPath(QStringLiteral("/calendar/redirect/google"));
    QUrlQuery query;
    const QStringList joined(scopes.begin(), scopes.end());
    query.addQueryItem(QStringLiteral("scopes"), QString::fromLatin1(QUrl::toPercentEncoding(joined.join(u','))));
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("scheme"), server_environment::oauthCallbackScheme());
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(accessToken)));
    query.addQueryItem(QStringLiteral("resume"), resume);
    url.setQuery(query);
    return url;
}

std::optional<ActionGateReturn::Status> IntegrationService::connectActionGate(const QString& accessToken,
                                                                              const std::vector<QString>& scopes,
                                                                              const QString& resume)
{
    const std::optional<QUrl> page = actionGateConnectURL(accessToken, scopes, resume);
    if (!page)
        return ActionGateReturn::Status::failed;
    const std::optional<QUrl> loopback = LoopbackRedirect::start(*page);
    if (!loopback || !QDesktopServices::openUrl(*loopback))
        return ActionGateReturn::Status::failed;
    return std::nullopt;
}

} // namespace keldra
