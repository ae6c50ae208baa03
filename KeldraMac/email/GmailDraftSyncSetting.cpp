/*
 * Holds the Gmail draft switch and keeps it in step with the backend. Both load and setOn await a
 * settings request, then copy the reply into the fields through the setters, which emit a signal
 * on a change. The failure is caught into an exception pointer and checked before the reply is
 * read. Sign-out calls reset on the shared instance.
 */
#include "email/GmailDraftSyncSetting.h"

#include "api/catalog/SettingsEndpoints.h"
#include "app/AppState.h"
#include "core/AwaitInto.h"
#include "core/Detached.h"

namespace keldra {

GmailDraftSyncSetting& GmailDraftSyncSetting::shared(AppState& state)
{
    if (auto* existing = state.findChild<GmailDraftSyncSetting*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The state becomes the Qt parent and so owns the setting. The sign-out connection is made
    // only on this creating path, so repeated calls don't stack up resets.
    auto* setting = new GmailDraftSyncSetting(&state);
    connect(&state, &AppState::signedOut, setting, &GmailDraftSyncSetting::reset);
    return *setting;
}

void GmailDraftSyncSetting::setIsOn(bool on)
{
    if (on == isOn_)
        return;
    isOn_ = on;
    emit isOnChanged();
}

void GmailDraftSyncSetting::setIsAvailable(bool available)
{
    if (available == isAvailable_)
        return;
    isAvailable_ = available;
    emit isAvailableChanged();
}

void GmailDraftSyncSetting::setIsLoaded(bool loaded)
{
    if (loaded == isLoaded_)
        return;
    isLoaded_ = loaded;
    emit isLoadedChanged();
}

void GmailDraftSyncSetting::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

void GmailDraftSyncSetting::reset()
{
    setIsOn(false);
    setIsAvailable(false);
    setIsLoaded(false);
    setErrorMessage(std::nullopt);
}

QCoro::Task<void> GmailDraftSyncSetting::load(const APIClient& client)
{
    const SettingsEndpoints settings(client);
    const Bound bound(this);
    std::optional<UserSettingsResponse> reply;
    std::exception_ptr failure;
    auto reading = keepingFailure(awaitInto(settings.userSettings(), reply), failure);
    co_await bound(std::move(reading));
    if (failure)
        co_return;
    setIsOn(reply->gmailDraftSync);
    setIsAvailable(reply->gmailDraftSyncAvailable);
    // Set last, so a listener to isLoadedChanged already finds the two values from the reply in
    // place.
    setIsLoaded(true);
}

QCoro::Task<void> GmailDraftSyncSetting::setOn(bool on, const APIClient& client)
{
    // Taken before the switch moves, as it is the value to go back to on failure.
    const bool before = isOn_;
    setIsOn(on);
    setErrorMessage(std::nullopt);
    const SettingsEndpoints settings(client);
    const Bound bound(this);
    std::optional<UserSettingsResponse> reply;
    std::exception_ptr failure;
    auto changing = keepingFailure(awaitInto(settings.setGmailDraftSync(on), reply), failure);
    co_await bound(std::move(changing));
    if (failure) {
        setIsOn(before);
        setErrorMessage(QStringLiteral("Couldn't change that. Try again."));
        co_return;
    }
    // The reply wins over the request: asking for on and getting off back turns the switch off
    // again, with no error message.
    setIsOn(reply->gmailDraftSync);
    setIsAvailable(reply->gmailDraftSyncAvailable);
}

} // namespace keldra
