/*
 * Keeps the depth on screen in step with the backend's. Both coroutines note the account count
 * before they wait and compare it afterwards, so a reply that arrives after reset() changes
 * nothing. The plain setters signal real changes only, which lets the coroutines call them freely.
 */
#include "settings/InboxDepthSetting.h"

#include "api/catalog/SettingsEndpoints.h"
#include "core/Detached.h"

#include <algorithm>
#include <cmath>

namespace keldra {

void InboxDepthSetting::setDepth(int depth)
{
    if (depth == depth_)
        return;
    depth_ = depth;
    emit depthChanged();
}

void InboxDepthSetting::setIsLoaded(bool loaded)
{
    if (loaded == isLoaded_)
        return;
    isLoaded_ = loaded;
    emit isLoadedChanged();
}

void InboxDepthSetting::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

QCoro::Task<void> InboxDepthSetting::load(const APIClient& client)
{
    const Bound bound(this);
    const std::uint64_t account = account_;
    std::optional<UserSettingsResponse> reply;
    std::exception_ptr failure;
    const SettingsEndpoints settings(client);
    auto reading = keepingFailure(settings.userSettings(), reply, failure);
    co_await bound(std::move(reading));
    // The failure test must precede the use of reply, which holds a value only after success. On
    // failure isLoaded keeps its value.
    if (account != account_ || failure)
        co_return;
    setDepth(int(reply->inboxDepth));
    setIsLoaded(true);
}

QCoro::Task<void> InboxDepthSetting::setDepth(int depth, const APIClient& client)
{
    if (depth == depth_)
        co_return;
    const Bound bound(this);
    const std::uint64_t account = account_;
    // Taken before the new depth is shown, as it is what a failure restores.
    const int old = depth_;
    setDepth(depth);
    setErrorMessage(std::nullopt);
    std::optional<UserSettingsResponse> reply;
    std::exception_ptr failure;
    const SettingsEndpoints settings(client);
    auto sending = keepingFailure(settings.setInboxDepth(depth), reply, failure);
    co_await bound(std::move(sending));
    // Tested before the failure, so that the old account's error isn't shown to the next one.
    if (account != account_)
        co_return;
    if (failure) {
        setDepth(old);
        setErrorMessage(QStringLiteral("Couldn't change that. Try again."));
        co_return;
    }
    setDepth(int(reply->inboxDepth));
}

void InboxDepthSetting::reset()
{
    ++account_;
    setDepth(defaultDepth);
    setIsLoaded(false);
    setErrorMessage(std::nullopt);
}

int InboxDepthSetting::depthForSliderValue(double value)
{
    // 2499 gives 2000 and 2500 gives 3000; 400 rounds to 0 and is raised to 1000.
    return std::clamp(int(std::round(value / 1000)) * 1000, 1000, 10000);
}

} // namespace keldra
