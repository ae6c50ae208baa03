// The routes of the links the application is handed, tried in a fixed order; the first route
// that recognises a link takes it, even when it then does nothing. Nothing is shown to the user
// and nothing is queued for after sign-in.

#include "app/KeldraMacApp.h"

#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/OAuthService.h"
#include "core/NotificationCenter.h"
#include "core/ServerEnvironment.h"
#include "core/ThreadLink.h"
#include "core/DigestLink.h"
#include "providers/IntegrationService.h"

namespace keldra {

void KeldraMacApp::handleOpenURL(const WrittenURL& url)
{
    AppState& state = model_.appState();
    const bool signedIn = model_.authState().isAuthenticated();
    if (const auto digest = DigestLink::fromURL(url)) {
        if (!signedIn)
            return;
        state.navigation().setSelectedSection(MacSection::home);
        DigestLink::setPending(*digest);
        NotificationCenter::shared().post(QLatin1String(DigestLink::requested));
        return;
    }
    if (const auto thread = ThreadLink::fromURL(url)) {
        if (!signedIn)
            return;
        state.account().setPendingBriefingThreadId(thread->playBriefing ? std::optional(thread->threadId) : std::nullopt);
        state.openTab(MacSection::read, thread->threadId, QStringLiteral("Thread"), MacViewHint::default_);
        return;
    }
    if (url.scheme() != server_environment::oauthCallbackScheme())
        return;
    if (IntegrationService::handleCallback(url))
        return;
    if (model_.authState().oauthService().handleCallbackURL(url))
        return;
    if (signedIn)
        routeChat(url);
}

void KeldraMacApp::routeChat(const WrittenURL& url)
{
    if (url.host() != u"chat")
        return;
    AppState& state = model_.appState();
    state.navigation().setSelectedSection(MacSection::home);
    // The root "/" counts as the first component, so a conversation id is the second. Split while
    // encoded: an escaped "/" belongs to its component.
    const QStringList components = url.url().path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (!components.isEmpty())
        state.open(MacSection::home, QUrl::fromPercentEncoding(components.first().toUtf8()), std::nullopt,
                   MacViewHint::default_);
}

} // namespace keldra
