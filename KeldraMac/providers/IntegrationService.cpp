/*
 * Builds the server addresses that start a provider connect, opens them in the browser and
 * recognises the address the flow ends on. Plain connects and action gates differ in their query
 * items and in how they report failure, by exception or by status, but share connectAddress and
 * openConnect. The outcome arrives later and separately, through handleCallback, which records the
 * provider in a static and posts a gate's return to its listeners.
 */
#include "IntegrationService.h"

#include "ActionGateReturns.h"
#include "LoopbackRedirect.h"

#include "core/ServerEnvironment.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrlQuery>

#include <utility>

namespace keldra {

// One value for all connects: openConnect clears it and handleCallback sets it, so it names a
// provider only when one has come back since the last start.
std::optional<IntegrationService::IntegrationProvider> IntegrationService::completedProvider;

QString IntegrationError::description() const
{
    switch (kind_) {
    case Kind::failed:
        return QStringLiteral("Connection failed: ") + message_;
    case Kind::cancelled:
        return QStringLiteral("Connection was cancelled.");
    case Kind::invalidCallback:
        break;
    }
    return QStringLiteral("Invalid callback received.");
}

// The match is exact and case-sensitive: "Google" gives none.
std::optional<IntegrationService::IntegrationProvider> IntegrationService::providerFromRawValue(const QString& raw)
{
    if (raw == u"google")
        return IntegrationProvider::google;
    if (raw == u"linear")
        return IntegrationProvider::linear;
    return std::nullopt;
}

// True means the address was an OAuth completion, not that a connect succeeded: with an unknown or
// absent provider it is still true, and completedProvider keeps its value.
bool IntegrationService::handleCallback(const WrittenURL& written)
{
    if (written.scheme() != server_environment::oauthCallbackScheme() || written.host() != u"oauth")
        return false;
    const QUrl& url = written.url();
    const QString path = url.path();
    if (path != u"/complete" && !path.endsWith(u"/complete"))
        return false;
    // A permission gate of an action ends on the same address; it is announced only when it
    // carries a complete return, and before the provider is recorded.
    if (const auto gateReturn = ActionGateReturn::fromUrl(written))
        ActionGateReturns::shared().post(*gateReturn);
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != u"provider")
            continue;
        if (const auto provider = providerFromRawValue(value))
            completedProvider = provider;
        // Only the first provider item counts, even when its value is unknown.
        break;
    }
    return true;
}

std::optional<QUrl> IntegrationService::connectAddress(const QString& path,
                                                       const std::vector<std::pair<const char*, QString>>& items)
{
    QUrl url = server_environment::currentBaseURL();
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    // The path is read encoded and set back in strict mode, so escapes already in it are not
    // escaped again. A base path of "/api/" with "/tracker/linear/redirect" gives
    // "/api/tracker/linear/redirect"; untrimmed, the slash would double.
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    url.setFragment(QString());
    // Each value is escaped only where a query cannot hold it as it is, and at its own separators:
    // the scope addresses keep their ":", "/" and ",".
    QByteArrayList pairs;
    // The characters that would break a query are still escaped: "a+b&c" becomes "a%2Bb%26c", so a
    // value cannot split into two items or have its plus read as a space.
    for (const auto& [name, value] : items)
        pairs.append(QByteArray(name) + '=' + QUrl::toPercentEncoding(value, "!$'()*,;:@/?"));
    url.setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> IntegrationService::connectURL(IntegrationProvider provider, const QString& accessToken)
{
    // The same scheme handleCallback compares against; the two must agree or the return is not
    // recognised.
    const QString scheme = server_environment::oauthCallbackScheme();
    if (provider == IntegrationProvider::linear)
        return connectAddress(QStringLiteral("/tracker/linear/redirect"),
                              {{"mobile", QStringLiteral("1")}, {"scheme", scheme}, {"access_token", accessToken}});
    const QString scopes = QStringLiteral("https://www.googleapis.com/auth/calendar.readonly,"
                                          "https://www.googleapis.com/auth/gmail.readonly,"
                                          "https://www.googleapis.com/auth/gmail.compose");
    return connectAddress(QStringLiteral("/calendar/redirect/google"),
                          {{"scopes", scopes}, {"mobile", QStringLiteral("1")}, {"scheme", scheme},
                           {"access_token", accessToken}});
}

bool IntegrationService::openConnect(const QUrl& page)
{
    // Cleared before the browser opens, so a provider left from an earlier connect is not taken
    // for the result of this one.
    completedProvider.reset();
    const std::optional<QUrl> loopback = LoopbackRedirect::start(page);
    return loopback && QDesktopServices::openUrl(*loopback);
}

void IntegrationService::connect(IntegrationProvider provider, const QString& accessToken)
{
    const std::optional<QUrl> page = connectURL(provider, accessToken);
    if (!page)
        throw IntegrationError::invalidCallback();
    if (!openConnect(*page))
        throw IntegrationError::failed(QStringLiteral("Could not open browser."));
}

std::optional<QUrl> IntegrationService::actionGateConnectURL(const QString& accessToken,
                                                             const std::vector<QString>& scopes, const QString& resume)
{
    // An empty scope list or a resume value that fails its check gives no address, which
    // openActionConnect reports as failed.
    if (!ActionGateReturn::isValidResume(resume) || scopes.empty())
        return std::nullopt;
    const QStringList joined(scopes.begin(), scopes.end());
    return connectAddress(QStringLiteral("/calendar/redirect/google"),
                          {{"scopes", joined.join(u',')},
                           {"mobile", QStringLiteral("1")},
                           {"scheme", server_environment::oauthCallbackScheme()},
                           {"access_token", accessToken},
                           {"resume", resume}});
}

std::optional<ActionGateReturn::Status> IntegrationService::openActionConnect(const QString& accessToken,
                                                                              const std::vector<QString>& scopes,
                                                                              const QString& resume)
{
    const std::optional<QUrl> page = actionGateConnectURL(accessToken, scopes, resume);
    if (!page)
        return ActionGateReturn::Status::failed;
    if (!openConnect(*page))
        return ActionGateReturn::Status::failed;
    // None means the page was opened and the gate is still undecided; its status comes with the
    // return that handleCallback posts.
    return std::nullopt;
}

} // namespace keldra
