#include "email/GmailDraftSyncSetting.h"

#include "app/AppState.h"

namespace keldra {

GmailDraftSyncSetting& GmailDraftSyncSetting::shared(AppState& state)
{
    if (auto* existing = state.findChild<GmailDraftSyncSetting*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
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

} // namespace keldra
