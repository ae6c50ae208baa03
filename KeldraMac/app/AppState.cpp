/*
 * Builds the state a run starts with: the navigation and account parts, owned as child objects and
 * wired together, and a single active home tab. The account's recording hook leads back into this
 * object.
 */
#include "app/AppState.h"

#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "app/Navigation.h"

namespace keldra {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    navigation_ = new Navigation(this);
    account_ = new AccountState(this);
    // Without account settings, today's digest is forgotten.
    connect(navigation_, &Navigation::accountSettingsWithdrawn, account_, [account = account_] {
        account->setTodayDigestDate(std::nullopt);
        account->setTodayDigestChecked(false);
    });
    account_->setRecordingHook([this](bool recording) { recordingChanging(recording); });
    // The tab, the active id and the session key must share one id, since sessions are looked up
    // by it.
    tabs_ = {MacTab::makeDefault()};
    activeTabId_ = MacTab::defaultId;
    tabSessions_ = {{MacTab::defaultId, makeDefaultSession()}};
}

AppState::~AppState() = default;

std::shared_ptr<MacTabSession> AppState::makeDefaultSession()
{
    return std::make_shared<MacTabSession>(MacTab::defaultId, MacSection::home, std::nullopt, true);
}

} // namespace keldra
